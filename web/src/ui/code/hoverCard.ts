// The card shown when the pointer rests on a reference: where the name comes from and its value.
import { hoverTooltip, type Tooltip } from "@codemirror/view";
import { t } from "../../i18n";
import { fromText, referencePattern, whereText, type ResolvedVariable, type VariableScope } from "../../variables";
import { maskedHidden, maskedPreview } from "./masks";
import { removeEmptyDefinition } from "./removeEmpty";
import { openDefineVars } from "../../stores/defineVars";
import { variableContext, type VariableContext } from "./scopeState";

function badgeText(variable: ResolvedVariable): string {
  switch (variable.source) {
    case "local":
      return t("Set by a script");
    case "mock":
      return t("Mock server · instead of the environment");
    case "environment":
      return t("Environment · {name}", { name: variable.sourceName });
    case "collection":
      return t("Collection · {name}", { name: variable.sourceName });
    case "global":
      return t("Global");
    case "vault":
      return t("Vault");
    default:
      return t("Dynamic");
  }
}

function element(tag: string, className: string, text?: string): HTMLElement {
  const node = document.createElement(tag);
  node.className = className;
  if (text !== undefined) node.textContent = text;
  return node;
}

function valueText(scope: VariableScope, variable: ResolvedVariable): string {
  const value = scope.preview(variable.name) ?? "";
  if (value === "") return t("(empty)");
  return variable.secret ? maskedPreview(scope.resolve(variable.value)) : value;
}

function linkButton(text: string, testId: string, run: () => void): HTMLButtonElement {
  const button = element("button", "link", text) as HTMLButtonElement;
  button.type = "button";
  button.dataset.testid = testId;
  button.onclick = run;
  return button;
}

// "Define…" for one name, saved where the dialog's user chooses, the tab's collection offered.
const defineButton = (name: string, collectionId: string | null) => linkButton(t("Define…"), "var-card-define", () => openDefineVars({ names: [{ name }], collectionId, source: t("used here") }));

export function hoverCard(name: string, { scope, collectionId }: VariableContext): HTMLElement {
  const card = element("div", "var-card");
  card.dataset.testid = "var-card";
  const head = element("div", "var-card-head");
  head.append(element("strong", "var-card-name", name));
  const variable = scope.get(name);
  if (variable) head.append(element("span", "var-card-badge", badgeText(variable)));
  card.append(head);
  if (!variable) {
    card.append(element("p", "var-card-text", t("Not defined in the active environment, the collection or globals.")), defineButton(name, collectionId));
    return card;
  }
  if (variable.source === "dynamic") {
    card.append(element("p", "var-card-text", t("{description}. A new value is generated on every send.", { description: t(variable.description ?? "") })));
    return card;
  }
  card.append(element("p", "var-card-value", valueText(scope, variable)));
  const cause = scope.emptyCause(name);
  if (cause) {
    const note = t("{name} is empty {where} and hides the value {from}: {value}", { name: cause.name, where: whereText(cause.empty), from: fromText(cause.hidden), value: maskedHidden(cause.hidden) });
    card.append(element("p", "var-card-note", note), defineButton(cause.name, collectionId));
    const place = cause.empty.source;
    if ((place === "environment" || place === "collection") && cause.empty.sourceId) {
      card.append(linkButton(place === "environment" ? t("Remove from the environment") : t("Remove from the collection"), "var-card-remove", () => void removeEmptyDefinition(cause)));
    }
  }
  return card;
}

// The reference under a position of a line, if any.
export function referenceAt(line: string, offset: number): { from: number; to: number; name: string } | null {
  for (const match of line.matchAll(referencePattern())) {
    const from = match.index ?? 0;
    const to = from + match[0].length;
    if (offset >= from && offset <= to) return { from, to, name: match[1] };
  }
  return null;
}

export const variableHover = hoverTooltip(
  (view, pos): Tooltip | null => {
    const context = view.state.facet(variableContext);
    if (!context) return null;
    const line = view.state.doc.lineAt(pos);
    const found = referenceAt(line.text, pos - line.from);
    if (!found) return null;
    return { pos: line.from + found.from, end: line.from + found.to, above: true, create: () => ({ dom: hoverCard(found.name, context) }) };
  },
  { hoverTime: 220 },
);
