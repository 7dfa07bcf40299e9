// One collection's switch for the vault and its list of cookie domains, with the reason.
import "./sandbox.css";
import { useState } from "react";
import { t } from "../../i18n";
import { useUi } from "../../stores/ui";
import { useWorkspace } from "../../stores/workspace";
import { Switch } from "../../ui/controls";
import { Dialog } from "../../ui/Dialog";
import { collectionGrants, parseDomains, saveScriptAccess, scriptAccessDialog } from "./access";

function AccessForm({ collectionId, name }: { collectionId: string; name: string }) {
  const initial = collectionGrants(collectionId);
  const [vault, setVault] = useState(initial.vault);
  const [domains, setDomains] = useState(initial.cookieDomains.join(", "));
  const close = () => useUi.getState().closeDialog(scriptAccessDialog);
  const save = async () => {
    if (await saveScriptAccess(collectionId, { vault, cookieDomains: parseDomains(domains) })) close();
  };
  return (
    <Dialog
      title={t("Script access of “{name}”", { name })}
      onClose={close}
      testId="script-access"
      footer={
        <>
          <button type="button" onClick={close}>
            {t("Cancel")}
          </button>
          <button type="button" className="primary" data-testid="script-access-save" onClick={() => void save()}>
            {t("Save")}
          </button>
        </>
      }
    >
      <p className="muted">{t("Scripts run with every send. These switches decide what the scripts of this collection may read beyond their own request; an imported or shared collection cannot read your secrets or other sites' cookies until you allow it here.")}</p>
      <Switch label={t("Scripts of this collection may use the vault")} checked={vault} onChange={setVault} testId="script-access-vault" />
      <label className="script-access-domains">
        <span>{t("Domains whose cookies these scripts may use (a domain covers its subdomains)")}</span>
        <input type="text" value={domains} placeholder="api.example.com, example.org" data-testid="script-access-domains" onChange={(event) => setDomains(event.target.value)} />
      </label>
    </Dialog>
  );
}

export function ScriptAccessDialog() {
  const collectionId = useUi((state) => state.dialogs[scriptAccessDialog] as string | undefined);
  const name = useWorkspace((state) => (collectionId ? state.collections[collectionId]?.name : undefined));
  if (!collectionId || name === undefined) return null;
  return <AccessForm key={collectionId} collectionId={collectionId} name={name} />;
}
