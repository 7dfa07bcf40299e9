// "Variables in scope": what the active environment, the active tab's collection and
// the globals define, in the order they win; secret values hidden until asked.
import { useEffect, useRef, useState } from "react";
import type { Variable } from "../../core/contract";
import { t } from "../../i18n";
import { normaliseCollectionDocument } from "../../requests/document";
import { openCollection, openEnvironment } from "../../stores/tabs";
import { isSecretName } from "../../stores/vault/secrets";
import { useWorkspace } from "../../stores/workspace";

interface Section {
  id: string;
  title: string;
  missing: string | null;
  rows: Variable[];
  edit: (() => void) | null;
}

function Rows({ rows, showSecrets }: { rows: Variable[]; showSecrets: boolean }) {
  const keyed = rows.filter((row) => row.key.trim() !== "");
  if (keyed.length === 0) return <p className="muted">{t("No variables")}</p>;
  return (
    <dl className="scope-rows">
      {keyed.map((row, at) => {
        const secret = row.secret === true || isSecretName(row.key);
        const value = row.value === "" ? <em className="muted">{t("empty")}</em> : secret && !showSecrets ? "••••••" : row.value;
        return (
          <div key={at} className={row.enabled === false ? "scope-row disabled" : "scope-row"} data-testid="scope-row">
            <dt>{row.key}</dt>
            <dd>{value}</dd>
          </div>
        );
      })}
    </dl>
  );
}

function useSections(collectionId: string | null, close: () => void): Section[] {
  const { environment, collection, globals } = useWorkspace((state) => ({
    environment: state.environments.find((entry) => entry.id === state.activeEnvId) ?? null,
    collection: collectionId ? state.collections[collectionId] : undefined,
    globals: state.globals,
  }));
  const then = (action: () => void) => () => {
    action();
    close();
  };
  return [
    {
      id: "environment",
      title: environment ? `${t("Environment")} · ${environment.name}` : t("Environment"),
      missing: environment ? null : t("No active environment"),
      rows: environment?.variables ?? [],
      edit: environment ? then(() => openEnvironment(environment.id)) : null,
    },
    {
      id: "collection",
      title: collection ? `${t("Collection")} · ${collection.name}` : t("Collection"),
      missing: collection ? null : t("The active tab is not in a collection"),
      rows: collection ? normaliseCollectionDocument(collection.data).variables : [],
      edit: collection ? then(() => openCollection(collection.id, "variables")) : null,
    },
    { id: "globals", title: t("Globals"), missing: null, rows: globals?.variables ?? [], edit: globals ? then(() => openEnvironment(globals.id)) : null },
  ];
}

// Closes on Escape and on a press outside it, except on the environment selector.
function useDismiss(onClose: () => void) {
  const box = useRef<HTMLDivElement>(null);
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => event.key === "Escape" && onClose();
    const onPress = (event: PointerEvent) => {
      const target = event.target as Element;
      if (!box.current?.contains(target) && !target.closest?.("[data-environment-selector]")) onClose();
    };
    window.addEventListener("keydown", onKey);
    window.addEventListener("pointerdown", onPress, true);
    return () => {
      window.removeEventListener("keydown", onKey);
      window.removeEventListener("pointerdown", onPress, true);
    };
  }, [onClose]);
  return box;
}

export function ScopePanel({ collectionId, onClose }: { collectionId: string | null; onClose: () => void }) {
  const [showSecrets, setShowSecrets] = useState(false);
  const box = useDismiss(onClose);
  const sections = useSections(collectionId, onClose);
  return (
    <div ref={box} className="scope-panel" role="dialog" aria-label={t("Variables in scope")} data-testid="scope-panel">
      <header className="scope-head">
        <strong>{t("Variables in scope")}</strong>
        <button type="button" className="link" data-testid="scope-secrets" onClick={() => setShowSecrets(!showSecrets)}>
          {showSecrets ? t("Hide secrets") : t("Show secrets")}
        </button>
      </header>
      {sections.map((section) => (
        <section key={section.id} className="scope-section" data-testid={`scope-${section.id}`}>
          <h4>
            {section.title}
            {section.edit && (
              <button type="button" className="link" data-testid="scope-edit" onClick={section.edit}>
                {t("Edit")}
              </button>
            )}
          </h4>
          {section.missing ? <p className="muted">{section.missing}</p> : <Rows rows={section.rows} showSecrets={showSecrets} />}
        </section>
      ))}
      <footer className="muted">{t("Priority: environment → collection → globals")}</footer>
    </div>
  );
}
