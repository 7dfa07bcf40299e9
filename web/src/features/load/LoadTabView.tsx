// The load tab of a collection or folder: the editor of its saved load test.
import "./load.css";
import { useEffect, useMemo } from "react";
import { t } from "../../i18n";
import { listRunItems } from "../../runs";
import type { Tab, TargetTab } from "../../stores/tabs";
import { useWorkspace } from "../../stores/workspace";
import { LoadEditor } from "./LoadEditor";
import { loadSettingsOf, useLoadTests } from "./store";
import { validateLoadSettings } from "./validation";

function LoadTab({ tab }: { tab: TargetTab }) {
  const target = useMemo(() => ({ collectionId: tab.collectionId, folderId: tab.folderId }), [tab.collectionId, tab.folderId]);
  const { loaded, failed, stored } = useLoadTests((s) => ({ loaded: s.loaded, failed: s.failed, stored: s.settings }));
  const { environments, items, children } = useWorkspace((s) => ({ environments: s.environments, items: s.items, children: s.children }));
  useEffect(() => void useLoadTests.getState().loadLoadSettings(), []);
  const settings = loadSettingsOf(stored, target);
  // eslint-disable-next-line react-hooks/exhaustive-deps -- the listed requests follow the tree
  const requests = useMemo(() => listRunItems(tab.collectionId, tab.folderId), [tab.collectionId, tab.folderId, items, children]);
  const selected = requests.filter((request) => !settings.skipped[request.id]).length;
  if (!loaded) return <div className="load-tab muted">{failed ? t("The load test settings could not be loaded.") : t("Loading…")}</div>;
  return (
    <div className="load-tab" data-testid="load-tab">
      <h2 className="load-title">{t("Load test of “{name}”", { name: tab.name })}</h2>
      <LoadEditor
        settings={settings}
        environments={environments}
        requests={requests}
        problems={validateLoadSettings(settings, selected)}
        running={false}
        onChange={(patch) => useLoadTests.getState().updateLoadSettings(target, patch)}
      />
    </div>
  );
}

export default function LoadTabView({ tab }: { tab: Tab }) {
  return tab.kind === "load" ? <LoadTab tab={tab} /> : null;
}
