import { useEffect, useState } from "react";
import type { AppInfo, CoreApi } from "../core";

function errorText(error: unknown): string {
  if (typeof error === "string") return error;
  if (error && typeof error === "object" && "message" in error) return String(error.message);
  return String(error);
}

// The first screen: what the core says about itself.
export function App({ api }: { api: CoreApi }) {
  const [info, setInfo] = useState<AppInfo | null>(null);
  const [failure, setFailure] = useState<string | null>(null);

  useEffect(() => {
    api.appInfo().then(setInfo, (error) => setFailure(errorText(error)));
  }, [api]);

  return (
    <main className="first-screen" aria-label="Larkspire">
      <h1>Larkspire</h1>
      <p className="tagline">A fast, fully local REST client</p>
      {failure && (
        <p role="alert" data-testid="app-info-error">
          {failure}
        </p>
      )}
      {info && (
        <dl data-testid="app-info">
          <dt>Version</dt>
          <dd data-testid="app-version">{info.version}</dd>
          <dt>Data folder</dt>
          <dd data-testid="app-data-dir">{info.dataDir}</dd>
          <dt>Backups</dt>
          <dd data-testid="app-backup-dir">{info.backupDir}</dd>
          <dt>User agent</dt>
          <dd data-testid="app-user-agent">{info.userAgent}</dd>
          <dt>Running in</dt>
          <dd data-testid="app-shell">{api.isDesktop ? "desktop window" : "browser preview"}</dd>
        </dl>
      )}
    </main>
  );
}
