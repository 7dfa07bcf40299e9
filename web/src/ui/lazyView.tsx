// Views loaded on first use: a chunk of their own, and a loading state in their
// place until it has arrived.
import { lazy, Suspense, type ComponentType, type ReactNode } from "react";
import { t } from "../i18n";
import { useUi, type UiState } from "../stores/ui";

export function Loading() {
  return <div className="spinner" role="progressbar" aria-label={t("Loading")} data-testid="view-loading" />;
}

export type LazyView<P extends object> = ComponentType<P> & {
  // Fetches the module now; once it has arrived the view draws at once, without the loading state.
  preload(): Promise<void>;
};

// A component whose module is fetched when it is first drawn, or when `preload` asks.
// Drawn after the module has arrived, it shows at once: React takes a module handed
// to `then` right away without suspending.
export function lazyView<P extends object>(load: () => Promise<ComponentType<P>>, fallback: (props: P) => ReactNode = () => <Loading />): LazyView<P> {
  let loaded: ComponentType<P> | null = null;
  let loading: Promise<ComponentType<P>> | null = null;
  const fetch = () => (loading ??= load().then((component) => (loaded = component)));
  const arrived = (component: ComponentType<P>) => ({ then: (take: (module: { default: ComponentType<P> }) => void) => take({ default: component }) });
  const Pending = lazy(() => (loaded ? arrived(loaded) : fetch().then((component) => ({ default: component }))) as Promise<{ default: ComponentType<P> }>);
  function View(props: P) {
    return (
      <Suspense fallback={fallback(props)}>
        <Pending {...props} />
      </Suspense>
    );
  }
  return Object.assign(View, { preload: () => fetch().then(() => undefined) });
}

// Whether the ui store holds a dialog's state under its name.
export const dialogShown = (name: string) => (state: UiState) => Boolean(state.dialogs[name]);

// A dialog mounted at the root: its module is fetched the first time its ui state opens it.
export function lazyDialog(isOpen: (state: UiState) => boolean, load: () => Promise<ComponentType>): ComponentType {
  const View = lazyView(load, () => (
    <div className="dialog-backdrop">
      <Loading />
    </div>
  ));
  return function LazyDialog() {
    return useUi(isOpen) ? <View /> : null;
  };
}
