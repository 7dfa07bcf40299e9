// Choosing which saved example stands in for the response.
import type { MouseEvent } from "react";
import type { ExampleRow } from "../../core/contract";
import { patchTab, type RequestTab } from "../../stores/tabs";
import { useUi } from "../../stores/ui";
import { exampleLabel } from "./examples";

export const showExample = (tab: RequestTab, index: number | null) => patchTab(tab.id, { example: index } as Partial<RequestTab>);

export function openExamplesMenu(event: MouseEvent<HTMLElement>, tab: RequestTab, examples: ExampleRow[]) {
  useUi.getState().openMenu(
    event.currentTarget.getBoundingClientRect(),
    examples.map((example, index) => ({ label: exampleLabel(example), checked: tab.example === index, onSelect: () => showExample(tab, index) })),
  );
}
