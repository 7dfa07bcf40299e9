// Where a variable is defined, as messages say it.
import { t } from "../i18n";
import type { ResolvedVariable } from "./scope";

export function whereText(variable: Pick<ResolvedVariable, "source" | "sourceName">): string {
  switch (variable.source) {
    case "environment":
      return t("in environment “{name}”", { name: variable.sourceName });
    case "collection":
      return t("in collection “{name}”", { name: variable.sourceName });
    case "local":
      return t("in a script");
    case "mock":
      return t("on the mock server");
    default:
      return t("in globals");
  }
}

export function fromText(variable: Pick<ResolvedVariable, "source" | "sourceName">): string {
  switch (variable.source) {
    case "environment":
      return t("from environment “{name}”", { name: variable.sourceName });
    case "collection":
      return t("from collection “{name}”", { name: variable.sourceName });
    case "local":
      return t("from a script");
    case "mock":
      return t("from the mock server");
    default:
      return t("from globals");
  }
}
