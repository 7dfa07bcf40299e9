// Features import only core/, the shared folders and their own files: never
// another feature's insides. The application root reaches a feature through its
// index only.
import path from "node:path";

const featuresRoot = path.sep + path.join("src", "features") + path.sep;

function featureOf(file) {
  const at = file.indexOf(featuresRoot);
  if (at < 0) return null;
  const rest = file.slice(at + featuresRoot.length).split(path.sep);
  return { name: rest[0], inside: rest.slice(1).join("/") };
}

export const featureBoundaries = {
  meta: {
    type: "problem",
    messages: {
      crossFeature: "Feature '{{from}}' imports '{{source}}' from feature '{{to}}': share it through core/, stores/, ui/ or i18n/ instead.",
      insideFeature: "Import feature '{{to}}' through its index, not '{{source}}'.",
    },
    schema: [],
  },
  create(context) {
    const file = context.filename;
    const from = featureOf(file);
    return {
      ImportDeclaration(node) {
        const source = node.source.value;
        if (typeof source !== "string" || !source.startsWith(".")) return;
        const target = featureOf(path.resolve(path.dirname(file), source));
        if (!target) return;
        if (from && from.name !== target.name) {
          context.report({ node, messageId: "crossFeature", data: { from: from.name, to: target.name, source } });
        } else if (!from && target.inside !== "" && target.inside !== "index" && target.inside !== "index.ts") {
          context.report({ node, messageId: "insideFeature", data: { to: target.name, source } });
        }
      },
    };
  },
};
