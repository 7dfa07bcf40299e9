// Completion of `{{` references from the scope and the dynamic variables, and of header names.
import { autocompletion, type Completion, type CompletionContext, type CompletionResult } from "@codemirror/autocomplete";
import type { Extension } from "@codemirror/state";
import { t } from "../../i18n";
import { dynamicVariables, type ResolvedVariable } from "../../variables";
import { variableContext } from "./scopeState";

export const headerNames = [
  "Accept", "Accept-Encoding", "Accept-Language", "Authorization", "Cache-Control", "Connection", "Content-Disposition", "Content-Encoding",
  "Content-Language", "Content-Length", "Content-Type", "Cookie", "Date", "ETag", "Expect", "Forwarded", "From", "Host", "If-Match",
  "If-Modified-Since", "If-None-Match", "If-Unmodified-Since", "Origin", "Pragma", "Range", "Referer", "User-Agent", "X-Api-Key",
  "X-Correlation-Id", "X-Forwarded-For", "X-Forwarded-Host", "X-Forwarded-Proto", "X-Request-Id", "X-Requested-With",
];

function detailOf(variable: ResolvedVariable): string {
  switch (variable.source) {
    case "local":
      return t("set by a script");
    case "mock":
      return t("mock server");
    case "environment":
      return t("environment · {name}", { name: variable.sourceName });
    case "collection":
      return t("collection · {name}", { name: variable.sourceName });
    case "global":
      return t("global");
    default:
      return t("vault");
  }
}

const boostOf = (variable: ResolvedVariable) => (variable.source === "environment" ? 2 : variable.source === "collection" ? 1 : 0);

// The typed part after an unclosed "{{" before the cursor.
export function openReference(before: string): string | null {
  const match = /\{\{([^{}]*)$/.exec(before);
  return match ? match[1] : null;
}

function variableOptions(context: CompletionContext): Completion[] {
  const scope = context.state.facet(variableContext)?.scope;
  const closed = context.state.sliceDoc(context.pos, context.pos + 2) === "}}";
  const apply = (name: string) => (closed ? name : `${name}}}`);
  const fromScope = (scope?.all() ?? []).map((variable) => ({
    label: variable.name,
    apply: apply(variable.name),
    detail: detailOf(variable),
    info: variable.secret ? t("Secret value") : variable.value === "" ? t("(empty)") : variable.value,
    boost: boostOf(variable),
  }));
  const dynamic = dynamicVariables.map((variable) => ({ label: variable.name, apply: apply(variable.name), detail: t("dynamic"), info: t(variable.description), boost: -1 }));
  return [...fromScope, ...dynamic];
}

function completeVariables(context: CompletionContext): CompletionResult | null {
  const line = context.state.doc.lineAt(context.pos);
  const typed = openReference(line.text.slice(0, context.pos - line.from));
  if (typed === null) return null;
  return { from: context.pos - typed.length, options: variableOptions(context), validFor: /^[^{}]*$/ };
}

function completeHeaderNames(context: CompletionContext): CompletionResult | null {
  const line = context.state.doc.lineAt(context.pos);
  if (openReference(line.text.slice(0, context.pos - line.from)) !== null) return null;
  const word = context.matchBefore(/[A-Za-z-]*/);
  if (!word || (word.from === word.to && !context.explicit)) return null;
  return { from: word.from, options: headerNames.map((label) => ({ label, type: "keyword" })), validFor: /^[A-Za-z-]*$/ };
}

export function variableCompletion(withHeaderNames = false): Extension {
  const sources = withHeaderNames ? [completeVariables, completeHeaderNames] : [completeVariables];
  return autocompletion({ override: sources, maxRenderedOptions: 60, icons: false });
}
