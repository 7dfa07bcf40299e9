// "What's new": the release-note sections between the previous and the running version.
import { t, uiLanguage } from "../../i18n";
import { useUi } from "../../stores/ui";
import { Dialog } from "../../ui/Dialog";
import { releaseNotesEn, releaseNotesRu } from "./releaseNotes";
import { dialogNames, type WhatsNewRequest } from "./store";
import { inlineParts, notesFor, parseReleaseNotes, selectSections } from "./whatsNew";

function Item({ text }: { text: string }) {
  return (
    <li>
      {inlineParts(text).map((part, index) =>
        part.kind === "bold" ? <strong key={index}>{part.text}</strong> : part.kind === "code" ? <code key={index}>{part.text}</code> : part.kind === "key" ? <kbd key={index}>{part.text}</kbd> : <span key={index}>{part.text}</span>,
      )}
    </li>
  );
}

export function WhatsNewDialog() {
  const request = useUi((state) => state.dialogs[dialogNames.whatsNew] as WhatsNewRequest | undefined);
  if (!request) return null;
  const language = uiLanguage();
  const sections = selectSections(parseReleaseNotes(language === "ru" ? releaseNotesRu : releaseNotesEn), request.version, request.from);
  const close = () => useUi.getState().closeDialog(dialogNames.whatsNew);
  return (
    <Dialog
      title={request.updated ? t("Larkspire is updated to {version}", { version: request.version }) : t("What’s new in Larkspire {version}", { version: request.version })}
      width={560}
      onClose={close}
      testId="whats-new"
      footer={
        <button type="button" className="primary" onClick={close}>
          {t("Got it")}
        </button>
      }
    >
      {sections.length === 0 ? (
        <p>{request.notes ? notesFor(request.notes, language) : t("This version has no description.")}</p>
      ) : (
        sections.map((section) => (
          <section key={section.version} className="release-section" data-testid="release-section">
            {sections.length > 1 && <h3>{section.version}</h3>}
            <ul>
              {section.items.map((item) => (
                <Item key={item} text={item} />
              ))}
            </ul>
          </section>
        ))
      )}
    </Dialog>
  );
}
