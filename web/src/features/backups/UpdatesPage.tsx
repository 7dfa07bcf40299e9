// Settings, page Updates: the channel, the status, and what this program is.
import { useEffect, useState } from "react";
import type { AppInfo, UpdateStatus } from "../../core/contract";
import { coreApi } from "../../core/current";
import { clockTime, t } from "../../i18n";
import { useSettings } from "../../stores/settings";
import { Row, Segmented, Switch } from "../../ui/controls";
import { useUpdates } from "./store";
import { installUpdate } from "./updates";

export function statusText(status: UpdateStatus): string {
  const version = status.version ?? "";
  switch (status.state) {
    case "disabled":
      return t("Off in development builds");
    case "idle":
      return t("Not checked yet");
    case "checking":
      return t("Checking…");
    case "upToDate":
      return t("Up to date, checked at {time}", { time: status.checkedAt ? clockTime(status.checkedAt) : "—" });
    case "downloading":
      return typeof status.percent === "number"
        ? t("Downloading {version} · {percent}%…", { version, percent: Math.round(status.percent) })
        : t("Downloading {version}…", { version });
    case "ready":
      return t("Version {version} is ready to install", { version });
    case "error":
      return t("Error: {error}", { error: status.message ?? "" });
  }
}

function About() {
  const [info, setInfo] = useState<AppInfo | null>(null);
  useEffect(() => {
    coreApi()
      .appInfo()
      .then(setInfo)
      .catch(() => {});
  }, []);
  return (
    <>
      <h4>{t("About")}</h4>
      <Row label={t("Version")}>
        <span data-testid="app-version">{info?.version}</span>
      </Row>
      <Row label={t("User agent")}>
        <code className="selectable" data-testid="app-user-agent">
          {info?.userAgent}
        </code>
      </Row>
      <Row label={t("Data folder")}>
        <code className="selectable" data-testid="app-data-dir">
          {info?.dataDir}
        </code>
      </Row>
    </>
  );
}

export function UpdatesPage() {
  const { autoUpdate, updateChannel, update } = useSettings((state) => ({ autoUpdate: state.autoUpdate, updateChannel: state.updateChannel, update: state.update }));
  const status = useUpdates((state) => state.status);
  const busy = ["disabled", "checking", "downloading"].includes(status.state);
  const chooseChannel = (channel: "stable" | "beta") => {
    update({ updateChannel: channel });
    if (channel === "beta" && status.state !== "disabled") void useUpdates.getState().checkForUpdates();
  };
  return (
    <>
      <h3>{t("Updates")}</h3>
      <Row label={t("Check automatically")}>
        <Switch label={t("Check automatically")} checked={autoUpdate} onChange={(value) => update({ autoUpdate: value })} />
      </Row>
      <Row label={t("Channel")}>
        <Segmented
          label={t("Channel")}
          value={updateChannel}
          choices={[
            { value: "stable", label: t("Stable") },
            { value: "beta", label: t("Beta") },
          ]}
          onChange={chooseChannel}
        />
      </Row>
      <Row label={t("Status")}>
        <span className="inline-field">
          <span data-testid="update-status">{statusText(status)}</span>
          {status.state === "ready" ? (
            <button type="button" className="primary" onClick={() => void installUpdate()}>
              {t("Restart to update")}
            </button>
          ) : (
            <button type="button" disabled={busy} onClick={() => void useUpdates.getState().checkAsked()}>
              {t("Check now")}
            </button>
          )}
        </span>
      </Row>
      <p className="muted">{t("Beta also gets the builds between releases, and every release too. Larkspire never goes back to an older version.")}</p>
      <About />
    </>
  );
}
