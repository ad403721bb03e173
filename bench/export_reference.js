// Node's side of the export benchmark: the same Mustache file, templates and data, and the same
// steps as one export in the app (the three files looked up and read, the data written as JSON,
// a fresh context, the script evaluated, the HTML then the text rendered from template literals).
//
//   node export_reference.js <mustache.min.js> <export_html.mustache> <export_txt.mustache> <data.json>
//
// Reads one command a line on stdin and answers one line on stdout:
//   "time"   -> the nanoseconds one export took, measured here
//   "render" -> {"html": ..., "text": ...} of one export, for the caller to compare with its own
"use strict";

const fs = require("fs");
const readline = require("readline");
const vm = require("vm");

const [scriptPath, htmlPath, textPath, dataPath] = process.argv.slice(2);
const data = JSON.parse(fs.readFileSync(dataPath, "utf8"));

function exportVerb() {
    for (const path of [scriptPath, htmlPath, textPath])
        if (!fs.existsSync(path))
            throw new Error("Unable to find mustache JS file");
    const script = fs.readFileSync(scriptPath, "utf8");
    const htmlTemplate = fs.readFileSync(htmlPath, "utf8");
    const textTemplate = fs.readFileSync(textPath, "utf8");
    const json = JSON.stringify(data);
    const context = vm.createContext({});
    vm.runInContext(script, context);
    const html = vm.runInContext("Mustache.render(`" + htmlTemplate + "`, " + json + ");", context);
    const text = vm.runInContext("Mustache.render(`" + textTemplate + "`, " + json + ");", context);
    return {html: String(html), text: String(text)};
}

readline.createInterface({input: process.stdin}).on("line", (command) => {
    if (command === "render") {
        process.stdout.write(JSON.stringify(exportVerb()) + "\n");
    } else if (command === "time") {
        const start = process.hrtime.bigint();
        exportVerb();
        process.stdout.write(String(process.hrtime.bigint() - start) + "\n");
    }
});
