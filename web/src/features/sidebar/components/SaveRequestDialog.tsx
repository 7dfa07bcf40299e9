// "Save request": stores a request tab that has no item yet, in a collection or folder.
import { useEffect, useMemo, useState } from "react";
import type { SimilarRequest } from "../../../core/contract";
import { coreApi } from "../../../core/current";
import { translate } from "../../../i18n";
import { Dialog } from "../../../ui/Dialog";
import { useUi, withErrorToast } from "../../../stores/ui";
import { useWorkspace } from "../../../stores/workspace";
import { openRequest, saveRequestDialog, useTabs, type RequestTab } from "../../../stores/tabs";
import { createCollectionByPrompt } from "../actions";
import { initialTarget, pickerRows, targetKey, type SaveTarget } from "../model/savePicker";

const untitledNames = () => new Set(["Untitled request", translate("Untitled request")]);

// Asked again whenever the target collection, the draft or the item changes.
function useSimilar(collectionId: string | null, tab: RequestTab): SimilarRequest[] {
  const [similar, setSimilar] = useState<SimilarRequest[]>([]);
  const draft = tab.draft;
  useEffect(() => {
    let current = true;
    if (!collectionId) return setSimilar([]);
    coreApi()
      .similarRequests(collectionId, draft, tab.itemId)
      .then((found) => current && setSimilar(found))
      .catch(() => current && setSimilar([]));
    return () => {
      current = false;
    };
  }, [collectionId, draft, tab.itemId]);
  return similar;
}

function SimilarWarning({ similar, onOpen }: { similar: SimilarRequest[]; onOpen: (id: string) => void }) {
  if (similar.length === 0) return null;
  const identical = similar.some((entry) => entry.identical);
  return (
    <div className="save-similar" data-testid="save-similar">
      <p>{translate(identical ? "This request is already in the collection:" : "The collection already has a request for this endpoint:")}</p>
      <ul>
        {similar.slice(0, 3).map((entry) => (
          <li key={entry.id}>
            <strong>{entry.name}</strong> <span>{entry.location}</span>
            {entry.identical && <em> {translate("the same")}</em>}{" "}
            <button type="button" onClick={() => onOpen(entry.id)}>
              {translate("Open")}
            </button>
          </li>
        ))}
      </ul>
      {similar.length > 3 && <p>{translate("and {count} more", { count: similar.length - 3 })}</p>}
      <p>{translate("Open the existing one instead, or save this one anyway.")}</p>
    </div>
  );
}

function SaveRequestForm({ tab, onClose }: { tab: RequestTab; onClose: () => void }) {
  const workspace = useWorkspace((s) => ({
    collections: s.collections,
    collectionOrder: s.collectionOrder,
    items: s.items,
    children: s.children,
  }));
  const [name, setName] = useState(untitledNames().has(tab.name) ? "" : tab.name);
  const [filter, setFilter] = useState("");
  const [target, setTarget] = useState(() => initialTarget(workspace, tab.collectionId, tab.parentId));
  const rows = useMemo(() => pickerRows(workspace, filter), [workspace, filter]);
  const similar = useSimilar(target?.collectionId ?? null, tab);
  const canSave = name.trim() !== "" && target !== null;

  const save = async (chosen: SaveTarget | null = target) => {
    if (!chosen || name.trim() === "") return;
    await withErrorToast("Cannot save: {error}", async () => {
      const row = await coreApi().createRequest(chosen.collectionId, chosen.parentId, name.trim(), tab.draft);
      const store = useWorkspace.getState();
      store.upsertItem(row);
      store.expandTo(row.id);
      store.select(row.id);
      useTabs.getState().patch(tab.id, {
        itemId: row.id,
        collectionId: row.collectionId,
        parentId: row.parentId,
        name: row.name,
        savedName: row.name,
        saved: tab.draft,
        preview: false,
      } as Partial<RequestTab>);
      onClose();
    });
  };
  const createCollection = async () => {
    const row = await createCollectionByPrompt();
    if (row) setTarget({ collectionId: row.id, parentId: null });
  };

  const footer = (
    <>
      <button type="button" onClick={() => void createCollection()}>
        {translate("New collection")}
      </button>
      <span className="spacer" />
      <button type="button" onClick={onClose}>
        {translate("Cancel")}
      </button>
      <button type="button" className="primary" data-testid="save-request-save" disabled={!canSave} onClick={() => void save()}>
        {translate("Save")}
      </button>
    </>
  );
  const highlighted = target ? targetKey(target) : null;
  return (
    <Dialog title={translate("Save request")} width={520} onClose={onClose} footer={footer} testId="save-request">
      <label className="field">
        <span>{translate("Name")}</span>
        <input
          data-testid="save-request-name"
          placeholder={translate("Request name")}
          value={name}
          onChange={(event) => setName(event.target.value)}
          onKeyDown={(event) => event.key === "Enter" && void save()}
        />
      </label>
      <div className="field">
        <span>{translate("Save to")}</span>
        <input placeholder={translate("Filter collections and folders")} value={filter} onChange={(event) => setFilter(event.target.value)} />
        <div className="save-picker" role="listbox" data-testid="save-picker">
          {rows.length === 0 && <p>{translate("No collections yet: create one first.")}</p>}
          {rows.map((row) => (
            <div
              key={row.key}
              role="option"
              aria-selected={row.key === highlighted}
              className={row.key === highlighted ? "picked" : undefined}
              style={{ paddingLeft: 10 + 16 * row.depth }}
              onClick={() => setTarget(row)}
              onDoubleClick={() => {
                setTarget(row);
                void save(row);
              }}
            >
              {row.label}
            </div>
          ))}
        </div>
      </div>
      <SimilarWarning
        similar={similar}
        onOpen={(id) => {
          onClose();
          void openRequest(id, { preview: false });
        }}
      />
    </Dialog>
  );
}

export function SaveRequestDialog() {
  const tabId = useUi((s) => s.dialogs[saveRequestDialog] as string | undefined);
  const tab = useTabs((s) => s.tabs.find((t) => t.id === tabId));
  if (!tabId || !tab || tab.kind !== "request") return null;
  return <SaveRequestForm tab={tab} onClose={() => useUi.getState().closeDialog(saveRequestDialog)} />;
}
