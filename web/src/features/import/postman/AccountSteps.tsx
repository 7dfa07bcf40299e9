// The Postman account steps of the import dialog: the key, the picks, the download.
import { useEffect, useRef } from "react";
import { t } from "../../../i18n";
import { allPicks, pickKey, tickState, withPicks, type Pick, type WorkspacePicks } from "./picks";
import { useImport } from "../store";
import { accountPicks, usePostmanAccount } from "./store";
import "./account.css";

const keyPlaceholder = "PMAK-0123456789abcdef01234567-0123456789abcdef0123456789abcdef01";
const kindLabels: Record<string, string> = { personal: "Personal", private: "Private", team: "Team", public: "Public", partner: "Partner" };

export function AccountSteps() {
  const phase = usePostmanAccount((state) => state.phase);
  if (phase === "key") return <KeyStep />;
  if (phase === "download") return <DownloadStep />;
  return <PickStep />;
}

function KeyStep() {
  const { key, connecting, error } = usePostmanAccount((state) => ({ key: state.key, connecting: state.connecting, error: state.error }));
  const field = useRef<HTMLInputElement>(null);
  useEffect(() => field.current?.focus(), []);
  return (
    <div className="postman-key" data-testid="postman-key-step">
      <button type="button" disabled={connecting} onClick={() => useImport.getState().backToChoose()}>{t("Back")}</button>
      <label className="postman-key-field">
        <span>{t("Postman API key")}</span>
        <input
          ref={field}
          type="password"
          autoComplete="off"
          spellCheck={false}
          data-testid="postman-key"
          placeholder={keyPlaceholder}
          value={key}
          onChange={(event) => usePostmanAccount.getState().setKey(event.target.value)}
          onKeyDown={(event) => {
            if (event.key === "Enter") void usePostmanAccount.getState().connect();
          }}
        />
      </label>
      <button type="button" className="primary" data-testid="postman-connect" disabled={key.trim() === "" || connecting} onClick={() => void usePostmanAccount.getState().connect()}>
        {t("Connect")}
      </button>
      {error && <p className="error-text" data-testid="postman-error">{error}</p>}
      <p className="muted">{t("Create a key in Postman: your avatar → Settings → API keys → Generate API Key.")}</p>
      <p className="muted">{t("A separate key is best: revoke it in Postman after the move. Larkspire uses the key only for this import and does not save it.")}</p>
      <p className="muted">{t("Postman counts the calls against your plan’s API limit: about one for each collection and environment.")}</p>
      <p className="muted">{t("Values that Postman keeps only on your computer (“current values”) are not in the account. Check secrets after the import.")}</p>
    </div>
  );
}

function Tick({ label, state, disabled, onChange, testId }: { label: string; state: "all" | "some" | "none"; disabled?: boolean; onChange: (on: boolean) => void; testId?: string }) {
  return (
    <input
      type="checkbox"
      aria-label={label}
      data-testid={testId}
      disabled={disabled}
      checked={state === "all"}
      ref={(box) => {
        if (box) box.indeterminate = state === "some";
      }}
      onChange={(event) => onChange(event.target.checked)}
    />
  );
}

function PickRow({ pick, selected, detail }: { pick: Pick; selected: string[]; detail?: string }) {
  const on = selected.includes(pickKey(pick));
  return (
    <label className="postman-pick" data-testid="postman-pick">
      <Tick label={pick.label} state={on ? "all" : "none"} onChange={(checked) => usePostmanAccount.getState().select(withPicks(selected, [pick], checked))} />
      <span>{pick.label}</span>
      {detail && <span className="muted"> {detail}</span>}
      {pick.imported && (
        <span className="postman-tag" title={t("Imported before: importing it again shows what changed, and you choose what to take.")}>
          {t("already in Larkspire")}
        </span>
      )}
    </label>
  );
}

function WorkspaceSection({ section, selected }: { section: WorkspacePicks; selected: string[] }) {
  const picks = [...section.collections, ...section.environments];
  const { workspace } = section;
  const kind = kindLabels[workspace.kind];
  const globalsDetail = `${t("{count} variable|{count} variables", { count: workspace.globals })} · ${t("merged into Larkspire’s globals")}`;
  return (
    <section className="postman-workspace" data-testid="postman-workspace">
      <h5>
        <Tick label={workspace.name} state={tickState(picks, selected)} disabled={picks.length === 0} onChange={(on) => usePostmanAccount.getState().select(withPicks(selected, picks, on))} />{" "}
        {workspace.name} {kind && <span className="muted">{t(kind)}</span>}
      </h5>
      {picks.length === 0 && <p className="muted">{t("Nothing to import here.")}</p>}
      {section.collections.length > 0 && (
        <div className="postman-group">
          <h6>{t("Collections")}</h6>
          {section.collections.map((pick) => <PickRow key={pickKey(pick)} pick={pick} selected={selected} />)}
        </div>
      )}
      {section.environments.length > 0 && (
        <div className="postman-group">
          <h6>{t("Environments")}</h6>
          {section.environments.map((pick) => (
            <PickRow key={pickKey(pick)} pick={pick} selected={selected} detail={pick.kind === "globals" ? globalsDetail : undefined} />
          ))}
        </div>
      )}
    </section>
  );
}

function PickStep() {
  const { account, selected, error } = usePostmanAccount((state) => ({ account: state.account, selected: state.selected, error: state.error }));
  const sections = accountPicks(account);
  return (
    <div className="postman-picks" data-testid="postman-pick-step">
      <div className="row">
        <span data-testid="postman-user">{account?.user ? t("Account: {user}", { user: account.user }) : t("Connected to Postman")}</span>
        <button type="button" onClick={() => usePostmanAccount.getState().changeKey()}>{t("Change the key")}</button>
      </div>
      {error && <p className="error-text" data-testid="postman-error">{error}</p>}
      {sections.length === 0 && <p className="muted">{t("This account has no workspaces.")}</p>}
      {sections.map((section) => <WorkspaceSection key={section.workspace.id} section={section} selected={selected} />)}
    </div>
  );
}

function DownloadStep() {
  const progress = usePostmanAccount((state) => state.progress);
  const done = progress?.done ?? 0;
  const total = progress?.total ?? 0;
  const downloading = progress !== null && done < total;
  return (
    <div className="postman-download" data-testid="postman-download">
      <span className="postman-spinner" aria-hidden="true" />
      <p data-testid="postman-download-text">{downloading ? t("Downloading “{name}”…", { name: progress.name }) : t("Importing…")}</p>
      <progress max={Math.max(total, 1)} value={done} />
      <p className="muted">{t("{done} of {total}", { done, total })}</p>
    </div>
  );
}

export function AccountFooter() {
  const { phase, selected, progress, account } = usePostmanAccount((state) => ({ phase: state.phase, selected: state.selected, progress: state.progress, account: state.account }));
  if (phase === "download") {
    if (progress && progress.done >= progress.total) return null;
    return <button type="button" data-testid="postman-cancel" onClick={() => usePostmanAccount.getState().cancelDownload()}>{t("Cancel")}</button>;
  }
  if (phase !== "pick") return null;
  const picks = allPicks(accountPicks(account));
  const allSelected = picks.length > 0 && tickState(picks, selected) === "all";
  return (
    <>
      <button type="button" onClick={() => usePostmanAccount.getState().select(allSelected ? [] : picks.map(pickKey))}>
        {allSelected ? t("Select none") : t("Select all")}
      </button>
      <span className="muted" data-testid="postman-selected">{t("Selected: {count}", { count: selected.length })}</span>
      <button type="button" className="primary" data-testid="postman-import" disabled={selected.length === 0} onClick={() => void useImport.getState().importFromAccount()}>
        {t("Import")}
      </button>
    </>
  );
}
