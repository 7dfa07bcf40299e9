// The merge review's wording of an item: why it is offered, and the choices with their tooltips.
import type { MergePlanItem } from "../../core/contract";
import { t } from "../../i18n";
import type { Choice } from "../../ui/controls";

// The core's names of the parts of a request, as the review shows them.
const partNames: Record<string, string> = { url: "URL", examples: "saved examples" };

export function reasonText(item: MergePlanItem): string {
  const reasons: Record<MergePlanItem["reason"], string> = {
    theirs: t("changes only in the import"),
    yours: t("changes only in Larkspire"),
    both: t("changes in Larkspire and in the import"),
    nobase: t("no earlier import to tell where the changes are"),
  };
  return reasons[item.reason];
}

export function whyText(item: MergePlanItem): string {
  const named = item.differs.map((part) => partNames[part] ?? part);
  const parts = named.length > 0 ? [t("differs: {parts}", { parts: named.join(", ") })] : [];
  return [...parts, reasonText(item)].join(" · ");
}

export const requestChoices = (): Choice<string>[] => [
  { value: "both", label: t("merge::Both"), title: t("Keep yours and add the imported one next to it, marked “(imported)”") },
  { value: "old", label: t("merge::Old"), title: t("Keep yours as it is") },
  { value: "new", label: t("merge::New"), title: t("Replace yours with the imported one") },
];

export const settingsChoices = (): Choice<string>[] => [
  { value: "old", label: t("settings::Old"), title: t("Keep your settings") },
  { value: "new", label: t("settings::New"), title: t("Take the settings from the import") },
];

export const valueChoices = (): Choice<"old" | "new">[] => [
  { value: "old", label: t("value::Old"), title: t("Keep your value") },
  { value: "new", label: t("value::New"), title: t("Take the value from the import") },
];

export const placeOf = (item: Pick<MergePlanItem, "location" | "name">) => [...item.location, item.name].join(" › ");
