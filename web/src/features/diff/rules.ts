// Place rules: JSONPath-like texts naming the places a comparison leaves out.
import { ANY_ITEM, type Step } from "./places";

type RuleStep = { kind: "descend" } | { kind: "any" } | { kind: "key"; key: string } | { kind: "index"; index: number };

export type Rule = RuleStep[];

const NAME = /^[^.[\]\s]+/;

function quoted(text: string, at: number): [string, number] | null {
  const quote = text[at];
  let out = "";
  for (let index = at + 1; index < text.length; index += 1) {
    const char = text[index];
    if (char === "\\") {
      if (index + 1 >= text.length) return null;
      out += text[index + 1];
      index += 1;
    } else if (char === quote) return [out, index + 1];
    else out += char;
  }
  return null;
}

function bracket(text: string, at: number): [RuleStep, number] | null {
  let index = at + 1;
  while (text[index] === " ") index += 1;
  let step: RuleStep;
  if (text[index] === "*") {
    step = { kind: "any" };
    index += 1;
  } else if (text[index] === "'" || text[index] === '"') {
    const read = quoted(text, index);
    if (!read) return null;
    step = { kind: "key", key: read[0] };
    index = read[1];
  } else {
    const digits = /^\d+/.exec(text.slice(index));
    if (!digits) return null;
    step = { kind: "index", index: Number(digits[0]) };
    index += digits[0].length;
  }
  while (text[index] === " ") index += 1;
  return text[index] === "]" ? [step, index + 1] : null;
}

function dotted(text: string, at: number): [RuleStep, number] | null {
  if (text[at] === "*") return [{ kind: "any" }, at + 1];
  const name = NAME.exec(text.slice(at));
  return name ? [{ kind: "key", key: name[0] }, at + name[0].length] : null;
}

// A text without "$" names a field at any depth; one starting with "." or "[" is no rule.
export function parseRule(source: string): Rule | null {
  const trimmed = source.trim();
  if (trimmed === "" || trimmed.startsWith(".") || trimmed.startsWith("[")) return null;
  const text = trimmed.startsWith("$") ? trimmed : `$..${trimmed}`;
  const steps: Rule = [];
  let at = 1;
  while (at < text.length) {
    let read: [RuleStep, number] | null;
    if (text.startsWith("..", at)) {
      steps.push({ kind: "descend" });
      read = text[at + 2] === "[" ? bracket(text, at + 2) : dotted(text, at + 2);
    } else if (text[at] === ".") read = dotted(text, at + 1);
    else if (text[at] === "[") read = bracket(text, at);
    else read = null;
    if (!read) return null;
    steps.push(read[0]);
    at = read[1];
  }
  return steps;
}

function stepMatches(rule: RuleStep, step: Step): boolean {
  if (rule.kind === "any") return true;
  if (rule.kind === "key") return typeof step === "string" && step === rule.key;
  if (rule.kind === "index") return step === ANY_ITEM || step === rule.index;
  return false;
}

function matchesFrom(rule: Rule, ruleAt: number, place: readonly Step[], placeAt: number): boolean {
  if (ruleAt === rule.length) return placeAt === place.length;
  const step = rule[ruleAt];
  if (step.kind === "descend") {
    for (let skip = placeAt; skip <= place.length; skip += 1) {
      if (matchesFrom(rule, ruleAt + 1, place, skip)) return true;
    }
    return false;
  }
  return placeAt < place.length && stepMatches(step, place[placeAt]) && matchesFrom(rule, ruleAt + 1, place, placeAt + 1);
}

export function parseRules(texts: readonly string[]): Rule[] {
  return texts.map(parseRule).filter((rule): rule is Rule => rule !== null);
}

export function covers(rules: readonly Rule[], place: readonly Step[]): boolean {
  return rules.some((rule) => matchesFrom(rule, 0, place, 0));
}
