// The members every page part reaches the core through; `coreApi` inside the
// desktop shell and `mockApi` in the browser preview both provide them.

export interface AppInfo {
  version: string;
  dataDir: string;
  userAgent: string;
  backupDir: string;
}

export type Unlisten = () => void;
export type Args = Record<string, unknown>;

export interface CoreApi {
  readonly isDesktop: boolean;
  invoke<T = unknown>(command: string, args?: Args): Promise<T>;
  listen<T = unknown>(event: string, callback: (payload: T) => void): Promise<Unlisten>;
  // A channel for one call: pass it as an argument value; its messages reach `callback`.
  channel<T = unknown>(callback: (message: T) => void): ChannelHandle;

  appInfo(): Promise<AppInfo>;
  setLanguage(lang: "en" | "ru"): Promise<void>;
  setZoom(factor: number): Promise<void>;
  setWindowTheme(theme: "light" | "dark" | null): Promise<void>;

  onMenu(callback: (id: string) => void): Promise<Unlisten>;
  onMcpEvent(callback: (event: unknown) => void): Promise<Unlisten>;
  onUpdateStatus(callback: (status: unknown) => void): Promise<Unlisten>;
  onFolderStatus(callback: (status: unknown) => void): Promise<Unlisten>;
  onCloudSync(callback: (change: unknown) => void): Promise<Unlisten>;
  onCloudKeys(callback: (status: unknown) => void): Promise<Unlisten>;
  onCloudRoles(callback: () => void): Promise<Unlisten>;
  onCloudSignedOut(callback: () => void): Promise<Unlisten>;
  onCloudMembers(callback: (collectionId: string) => void): Promise<Unlisten>;
  onCloudInvitations(callback: () => void): Promise<Unlisten>;
}

// What a channel argument is on the wire.
export interface ChannelHandle {
  readonly channel: number;
}
