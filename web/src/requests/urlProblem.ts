// The checks that refuse a send whose URL comes out empty or, for a WebSocket, still holds references.
import { t } from "../i18n";
import { emptyNames, variableRefs, type VariableScope } from "../variables";

export function urlProblem(typedUrl: string, builtUrl: string, scope: VariableScope, strict: boolean): string | null {
  if (builtUrl.trim() === "") {
    const names = emptyNames(typedUrl, scope);
    if (names.length === 0) return t("The URL comes out empty.");
    const text = names.map((name) => `{{${name}}}`).join(", ");
    return t("The URL comes out empty: {names} has no value.|The URL comes out empty: {names} have no value.", { names: text, count: names.length });
  }
  if (strict) {
    const left = variableRefs(scope.resolve(typedUrl));
    if (left.length > 0)
      return t("The URL has a variable that is not defined: {names}|The URL has variables that are not defined: {names}", { names: left.map((name) => `{{${name}}}`).join(", "), count: left.length });
  }
  return null;
}
