// The view shown while no tab is open.
import { hasSampleCollection } from "../features/samples";
import { t } from "../i18n";
import { useWorkspace } from "../stores/workspace";
import type { CommandRouter } from "./commands";

const mod = () => (/mac/i.test(navigator.platform) ? "⌘" : "Ctrl");

// Offered until a collection of the sample's name exists.
function SampleButton({ commands }: { commands: CommandRouter }) {
  const collections = useWorkspace((state) => Object.values(state.collections));
  if (!commands.has("sample_collection") || hasSampleCollection(collections)) return null;
  return (
    <button type="button" data-testid="welcome-sample" onClick={() => commands.run("sample_collection")}>
      {collections.length === 0 ? t("Try the sample collection") : t("Add the sample collection")}
    </button>
  );
}

export function Welcome({ commands }: { commands: CommandRouter }) {
  const hints: [string, string][] = [
    [t("search"), `${mod()}+K`],
    [t("new request"), `${mod()}+T`],
    [t("send"), `${mod()}+Enter`],
    [t("import"), `${mod()}+O`],
  ];
  return (
    <section className="welcome drag-region" data-testid="welcome">
      <div className="welcome-logo" aria-hidden="true">
        ✦
      </div>
      <h1>Larkspire</h1>
      <p>{t("A fast REST client. Everything stays on this computer.")}</p>
      <div className="welcome-actions">
        {commands.has("import") && (
          <button type="button" onClick={() => commands.run("import")}>
            {t("Import from Postman")}
          </button>
        )}
        {commands.has("new_request") && (
          <button type="button" className="primary" onClick={() => commands.run("new_request")}>
            {t("New request")}
          </button>
        )}
        <SampleButton commands={commands} />
      </div>
      <dl className="welcome-hints">
        {hints.map(([label, keys]) => (
          <div key={label}>
            <dt>{label}</dt>
            <dd>
              <kbd>{keys}</kbd>
            </dd>
          </div>
        ))}
      </dl>
    </section>
  );
}
