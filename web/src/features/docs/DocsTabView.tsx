// The documentation tab: the collection as one page to read, and its export.
import "./docs.css";
import pageStyles from "./docs-page.css?inline";
import { useLayoutEffect, useMemo, useRef, type MouseEvent } from "react";
import { coreApi } from "../../core/current";
import { errorText } from "../../core/errors";
import { t } from "../../i18n";
import { openRequest, useTabs, type DocsTab, type Tab } from "../../stores/tabs";
import { useSettings } from "../../stores/settings";
import { useUi } from "../../stores/ui";
import { copyText } from "../../ui/clipboard";
import type { CodeGenerator } from "../../ui/feature";
import { useCodeGenerators } from "../../ui/slots";
import { exportDocument } from "./exporting";
import { documentHtml } from "./html";
import { sectionId } from "./model";
import { useDocument, type DocumentState } from "./useDocument";

// Where each tab was scrolled to, while the page runs.
const scrolls = new Map<string, number>();
const openable = /^(https?:|mailto:)/i;

function scrollToTarget(box: HTMLElement, target: Element) {
  box.scrollTop += target.getBoundingClientRect().top - box.getBoundingClientRect().top - 12;
}

function onPageClick(event: MouseEvent<HTMLElement>) {
  const element = event.target as Element;
  const open = element.closest("[data-open]");
  if (open) return void openRequest(open.getAttribute("data-open") ?? "", { preview: false });
  const copy = element.closest("[data-copy]");
  if (copy) {
    copyText(copy.parentElement?.querySelector("code")?.textContent ?? "")
      .then(() => useUi.getState().toast(t("Copied"), "success"))
      .catch(() => {});
    return;
  }
  const link = element.closest("a");
  if (!link) return;
  event.preventDefault();
  const href = link.getAttribute("href") ?? "";
  if (href.startsWith("#")) {
    const target = event.currentTarget.querySelector(`[id="${CSS.escape(href.slice(1))}"]`);
    if (target) scrollToTarget(event.currentTarget, target);
  } else if (openable.test(href.trim())) {
    coreApi()
      .openUrl(href)
      .catch((error: unknown) => useUi.getState().toast(t("Cannot open the link: {error}", { error: errorText(error) }), "error"));
  }
}

function chooseLanguage(event: MouseEvent<HTMLButtonElement>, generators: CodeGenerator[], current: CodeGenerator | null) {
  const items = generators.map((generator) => ({ label: generator.label, checked: generator.id === current?.id, onSelect: () => useSettings.getState().update({ codeLanguage: generator.id }) }));
  useUi.getState().openMenu(event.currentTarget.getBoundingClientRect(), items);
}

function Head({ tab, state, generators, generator }: { tab: DocsTab; state: DocumentState; generators: CodeGenerator[]; generator: CodeGenerator | null }) {
  const ready = state.kind === "ready" ? state : null;
  const openExport = (event: MouseEvent<HTMLButtonElement>) => {
    if (!ready) return;
    useUi.getState().openMenu(event.currentTarget.getBoundingClientRect(), [
      { label: t("HTML page…"), onSelect: () => void exportDocument(ready.document, ready.markdown, "html") },
      { label: t("Markdown file…"), onSelect: () => void exportDocument(ready.document, ready.markdown, "md") },
    ]);
  };
  return (
    <header className="docs-head">
      <span className="place-kicker" data-testid="docs-kicker">
        {t("Documentation")}
        {ready && ` · ${t("{count} request|{count} requests", { count: ready.document.requests })}`}
      </span>
      <h2>{tab.name}</h2>
      {generator && (
        <button type="button" data-testid="docs-language" title={t("The language of the example requests")} onClick={(event) => chooseLanguage(event, generators, generator)}>
          {generator.label}
        </button>
      )}
      <button type="button" data-testid="docs-export" disabled={!ready} onClick={openExport}>
        {t("Export")}
      </button>
    </header>
  );
}

function Page({ tab, state }: { tab: DocsTab; state: Extract<DocumentState, { kind: "ready" }> }) {
  const box = useRef<HTMLDivElement>(null);
  const html = useMemo(() => documentHtml(state.document, { interactive: true, markdown: state.markdown }), [state]);
  // A tab asked to show an item scrolls there once; otherwise it keeps its place.
  useLayoutEffect(() => {
    const element = box.current;
    if (!element) return;
    const target = tab.focus ? element.querySelector(`[id="${sectionId(tab.focus)}"]`) : null;
    if (target) {
      scrollToTarget(element, target);
      useTabs.getState().patch(tab.id, { focus: null } as Partial<Tab>);
    } else element.scrollTop = scrolls.get(tab.id) ?? 0;
  }, [html, tab.focus, tab.id]);
  return (
    <div ref={box} className="docs-scroll selectable" data-testid="docs-page" onClick={onPageClick} onScroll={(event) => scrolls.set(tab.id, event.currentTarget.scrollTop)}>
      <div className="doc-page" dangerouslySetInnerHTML={{ __html: html }} />
    </div>
  );
}

export function DocsTabView({ tab }: { tab: Tab }) {
  if (tab.kind !== "docs") return null;
  return <DocsBody tab={tab} />;
}

// The chosen language's generator; an unknown one means the first.
function useGenerator(): { generators: CodeGenerator[]; generator: CodeGenerator | null } {
  const generators = useCodeGenerators();
  const chosen = useSettings((settings) => settings.codeLanguage);
  return { generators, generator: generators.find((entry) => entry.id === chosen) ?? generators[0] ?? null };
}

function DocsBody({ tab }: { tab: DocsTab }) {
  const { generators, generator } = useGenerator();
  const state = useDocument(tab.collectionId, generator);
  return (
    <section className="docs-tab" data-testid="docs-tab">
      <style>{pageStyles}</style>
      <Head tab={tab} state={state} generators={generators} generator={generator} />
      {state.kind === "loading" && <div className="spinner" role="progressbar" aria-label={t("Loading")} />}
      {state.kind === "failed" && <p className="error">{t("Cannot read the collection: {error}", { error: state.error })}</p>}
      {state.kind === "ready" && <Page tab={tab} state={state} />}
    </section>
  );
}
