// The page's folders form layers: each folder under src/ imports only the folders
// its row of `layers` names, besides its own files. Features import no other
// feature, and the application root reaches a feature through its index only.
// Every way a module reaches another counts: `import … from`, `export … from`,
// `export * from` and `import()`.
import path from "node:path";

// What each folder of src/ may import. A folder missing here is refused until
// it has its row. The foundations (requests, variables, scripts, send, runs,
// curl, json) are shared by the features; stores sit under them all.
export const layers = {
  i18n: [],
  json: [],
  // The preview transport is loaded on demand where no core answers.
  core: ["preview"],
  preview: ["core"],
  variables: ["core", "i18n", "stores"],
  scripts: ["core", "i18n", "stores"],
  requests: ["core", "i18n", "stores", "variables"],
  stores: ["core", "i18n"],
  send: ["core", "i18n", "requests", "scripts", "stores"],
  curl: ["core", "i18n", "requests", "variables"],
  runs: ["core", "i18n", "requests", "scripts", "send", "stores"],
  ui: ["core", "i18n", "json", "requests", "runs", "stores", "variables"],
  features: ["core", "curl", "i18n", "json", "preview", "requests", "runs", "scripts", "send", "stores", "ui", "variables"],
  app: ["core", "features", "i18n", "stores", "ui"],
};

// Tests and benchmarks may also run on the preview and reach a feature through its index.
const testReach = ["preview", "features"];

const sourceRoot = path.sep + "src" + path.sep;

// The folder of src/ a path lies in and the rest of its path; none outside src/
// and for the files at its top (main.tsx, styles.css).
function placeOf(file) {
  const at = file.lastIndexOf(sourceRoot);
  if (at < 0) return null;
  const parts = file.slice(at + sourceRoot.length).split(path.sep);
  return parts.length < 2 ? null : { folder: parts[0], rest: parts.slice(1) };
}

function featureOf(place) {
  if (!place || place.folder !== "features") return null;
  return { name: place.rest[0], inside: place.rest.slice(1).join("/") };
}

const isIndex = (inside) => inside === "" || inside === "index" || inside === "index.ts";

export const featureBoundaries = {
  meta: {
    type: "problem",
    messages: {
      crossFeature: "Feature '{{from}}' imports '{{source}}' from feature '{{to}}': share it through a foundation folder instead.",
      insideFeature: "Import feature '{{to}}' through its index, not '{{source}}'.",
      layer: "'{{from}}/' may not import '{{source}}' from '{{to}}/': its layer imports only {{allowed}}.",
      unknownLayer: "'{{from}}/' has no row in the layer table (web/eslint/feature-boundaries.js).",
    },
    schema: [],
  },
  create(context) {
    const file = context.filename;
    const from = placeOf(file);
    const fromFeature = featureOf(from);
    const isTestCode = /\.(test|bench)\.tsx?$/.test(file);

    function check(node, source) {
      if (typeof source !== "string" || !source.startsWith(".") || !from) return;
      const to = placeOf(path.resolve(path.dirname(file), source));
      if (!to) return;
      const toFeature = featureOf(to);
      if (fromFeature && toFeature) {
        if (fromFeature.name !== toFeature.name)
          context.report({ node, messageId: "crossFeature", data: { from: fromFeature.name, to: toFeature.name, source } });
        return;
      }
      if (toFeature && !isIndex(toFeature.inside)) {
        context.report({ node, messageId: "insideFeature", data: { to: toFeature.name, source } });
        return;
      }
      if (to.folder === from.folder) return;
      const allowed = layers[from.folder];
      if (!allowed) {
        context.report({ node, messageId: "unknownLayer", data: { from: from.folder } });
        return;
      }
      if (allowed.includes(to.folder) || (isTestCode && testReach.includes(to.folder))) return;
      const named = allowed.length ? allowed.map((folder) => `${folder}/`).join(", ") : "nothing outside itself";
      context.report({ node, messageId: "layer", data: { from: from.folder, to: to.folder, source, allowed: named } });
    }

    const fromSource = (node) => {
      if (node.source) check(node, node.source.value);
    };
    return {
      ImportDeclaration: fromSource,
      ExportNamedDeclaration: fromSource,
      ExportAllDeclaration: fromSource,
      ImportExpression(node) {
        if (node.source.type === "Literal") check(node, node.source.value);
        else if (node.source.type === "TemplateLiteral" && node.source.expressions.length === 0)
          check(node, node.source.quasis[0].value.cooked);
      },
    };
  },
};
