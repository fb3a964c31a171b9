// The package's polkit rule, evaluated with polkit's own calling convention
// (addRule, then each rule asked with an action and a subject): the
// service's user may ask logind for a reboot, nobody else may, and the user
// gets nothing beyond the reboot.
//   node polkit-rule.js RULES_FILE
"use strict";
const fs = require("fs");
const vm = require("vm");

const rules = [];
const polkit = {
    Result: { YES: "yes", NO: "no", NOT_HANDLED: null },
    addRule: (rule) => rules.push(rule),
    log: () => {},
};
vm.runInNewContext(fs.readFileSync(process.argv[2], "utf8"), { polkit });

function decide(actionId, user) {
    for (const rule of rules) {
        const result = rule({ id: actionId }, { user, isInGroup: () => false, local: true });
        if (result !== undefined && result !== null)
            return result;
    }
    return "not handled";
}

const cases = [
    ["org.freedesktop.login1.reboot", "tarvelle-monitord", "yes"],
    ["org.freedesktop.login1.reboot-multiple-sessions", "tarvelle-monitord", "yes"],
    ["org.freedesktop.login1.reboot-ignore-inhibit", "tarvelle-monitord", "not handled"],
    ["org.freedesktop.login1.power-off", "tarvelle-monitord", "not handled"],
    ["org.freedesktop.login1.set-wall-message", "tarvelle-monitord", "not handled"],
    ["org.freedesktop.systemd1.manage-units", "tarvelle-monitord", "not handled"],
    ["org.freedesktop.login1.reboot", "nobody", "not handled"],
    ["org.freedesktop.login1.reboot", "tarvelle-monitord2", "not handled"],
];
let failed = 0;
for (const [action, user, expected] of cases) {
    const got = decide(action, user);
    if (got !== expected) {
        console.log(`FAIL ${action} for ${user}: ${got}, expected ${expected}`);
        failed++;
    }
}
if (rules.length !== 1) {
    console.log(`FAIL ${rules.length} rules, expected 1`);
    failed++;
}
process.exit(failed ? 1 : 0);
