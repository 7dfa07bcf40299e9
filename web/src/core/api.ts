// `createApi(transport)`: the page's one object for the core and the shell. The
// desktop bridge and the browser preview are only transports of it.
import {
  commandTable,
  shellArgs,
  type ShellCommandName,
  type Args,
  type ArgsOf,
  type ChannelHandle,
  type CommandName,
  type Cookie,
  type CookieKey,
  type EventName,
  type Events,
  type FileDrop,
  type HistoryInput,
  type HttpRequest,
  type ImportAnswer,
  type PickPathsOptions,
  type PickSavePathOptions,
  type PostmanPick,
  type ResponseMeta,
  type ResultOf,
  type SendError,
  type SocketEvent,
  type WsRequest,
  type StreamEvent,
  type Unlisten,
} from "./contract";
import { errorText } from "./errors";

export interface Transport {
  readonly isDesktop: boolean;
  invoke<T = unknown>(command: string, args?: Args): Promise<T>;
  listen<T = unknown>(event: string, callback: (payload: T) => void): Promise<Unlisten>;
  channel<T = unknown>(callback: (message: T) => void): ChannelHandle;
}

type Table = typeof commandTable;
type KeysOf<K extends CommandName> = Table[K]["keys"];
type Positional<Keys extends readonly unknown[], A> = { -readonly [I in keyof Keys]: A[Keys[I] & keyof A] };
type MemberOf<K extends CommandName> = Table[K]["member"];
type CommandOfMember<M extends string> = { [K in CommandName]: MemberOf<K> extends M ? K : never }[CommandName];

type CommandMembers = {
  [M in MemberOf<CommandName>]: (
    ...args: Positional<KeysOf<CommandOfMember<M>>, ArgsOf<CommandOfMember<M>>>
  ) => Promise<ResultOf<CommandOfMember<M>>>;
};

// Members that leave their trailing arguments to null.
interface LenientMembers {
  createCollection(name: string, data?: ArgsOf<"create_collection">["data"]): Promise<ResultOf<"create_collection">>;
  createEnvironment(name: string, variables?: ArgsOf<"create_environment">["variables"]): Promise<ResultOf<"create_environment">>;
  historyList(limit?: number | null, before?: number | null): Promise<ResultOf<"history_list">>;
  runsList(scheduleId?: string | null, limit?: number | null): Promise<ResultOf<"runs_list">>;
  cookieSave(cookie: Cookie, original?: CookieKey | null): Promise<ResultOf<"cookie_save">>;
  cookiesClear(domain?: string | null): Promise<ResultOf<"cookies_clear">>;
}

interface SpecialMembers {
  sendRequest(request: HttpRequest, history: HistoryInput | null, onEvents?: (events: StreamEvent[]) => void): Promise<ResponseMeta>;
  wsConnect(request: WsRequest, onEvent: (events: SocketEvent[]) => void): Promise<null>;
  cookieDelete(cookie: Pick<Cookie, "domain" | "path" | "name">): Promise<null>;
  visualizationUrl(html: string): Promise<string>;
  // Listens to "postman-import" while the import runs.
  postmanImport(key: string, picks: PostmanPick[], onProgress: Callback<"postman-import">): Promise<ImportAnswer>;
}

type Callback<E extends EventName> = Events[E] extends void ? () => void : (payload: Events[E]) => void;

interface EventMembers {
  onMenu(callback: Callback<"menu">): Promise<Unlisten>;
  onMcpEvent(callback: Callback<"mcp-event">): Promise<Unlisten>;
  onUpdateStatus(callback: Callback<"update-status">): Promise<Unlisten>;
  onImportProgress(callback: Callback<"import-progress">): Promise<Unlisten>;
  onFolderStatus(callback: Callback<"folder-status">): Promise<Unlisten>;
  onCloudSync(callback: Callback<"cloud-sync">): Promise<Unlisten>;
  onCloudKeys(callback: Callback<"cloud-keys">): Promise<Unlisten>;
  onCloudRoles(callback: Callback<"cloud-roles">): Promise<Unlisten>;
  onCloudSignedOut(callback: Callback<"cloud-signed-out">): Promise<Unlisten>;
  onCloudMembers(callback: Callback<"cloud-members">): Promise<Unlisten>;
  onCloudInvitations(callback: Callback<"cloud-invitations">): Promise<Unlisten>;
}

interface ShellMembers {
  pickPaths(options: PickPathsOptions): Promise<string[] | null>;
  pickSavePath(options: PickSavePathOptions): Promise<string | null>;
  onFileDrop(callback: (drop: FileDrop) => void): Promise<Unlisten>;
  /** The user closes the window: write what is pending, then call `closeWindow`. */
  onCloseRequested(callback: () => void): Promise<Unlisten>;
  closeWindow(): Promise<void>;
  setWindowTheme(theme: "light" | "dark" | null): Promise<void>;
  setZoom(factor: number): Promise<void>;
  startDragging(): Promise<void>;
}

export type CoreApi = Omit<CommandMembers, keyof LenientMembers> &
  LenientMembers &
  SpecialMembers &
  EventMembers &
  ShellMembers & {
    readonly isDesktop: boolean;
    invoke<K extends CommandName>(command: K, args: ArgsOf<K>): Promise<ResultOf<K>>;
    listen<E extends EventName>(event: E, callback: (payload: Events[E]) => void): Promise<Unlisten>;
    channel<T>(callback: (message: T) => void): ChannelHandle;
  };

// A send failure that is not a `SendError` becomes one of kind "internal".
export function toSendError(error: unknown): SendError {
  if (error && typeof error === "object" && "kind" in error && "message" in error) return error as SendError;
  return { kind: "internal", message: errorText(error), timings: null, log: [], historyId: null };
}

export function visualizationAddress(id: string, userAgent: string): string {
  return /windows/i.test(userAgent) ? `http://lkviz.localhost/${id}` : `lkviz://localhost/${id}`;
}

export function createApi(transport: Transport): CoreApi {
  const call = <K extends CommandName>(command: K, args: Args) =>
    transport.invoke<ResultOf<K>>(command, args);

  const members: Record<string, (...values: unknown[]) => Promise<unknown>> = {};
  for (const [command, { member, keys }] of Object.entries(commandTable)) {
    members[member] = (...values: unknown[]) => {
      const args: Args = {};
      keys.forEach((key, index) => (args[key] = values[index] ?? null));
      return call(command as CommandName, args);
    };
  }

  const on =
    <E extends EventName>(event: E) =>
    (callback: (payload: Events[E]) => void) =>
      transport.listen<Events[E]>(event, callback);
  // Events whose payload the page does not read: the callback gets no argument.
  const onBare = (event: EventName) => (callback: () => void) => transport.listen(event, () => callback());
  const shell = <T = void>(command: ShellCommandName, values: Record<string, unknown> = {}) =>
    transport.invoke<T>(command, shellArgs(command, values));

  const special: SpecialMembers & EventMembers & ShellMembers = {
    sendRequest: (request, history, onEvents) =>
      call("send_request", { request, history, onEvents: onEvents ? transport.channel(onEvents) : null }).catch(
        (error: unknown) => {
          throw toSendError(error);
        },
      ),
    wsConnect: (request, onEvent) => call("ws_connect", { request, onEvent: transport.channel(onEvent) }),
    postmanImport: async (key, picks, onProgress) => {
      const unlisten = await transport.listen<Events["postman-import"]>("postman-import", onProgress);
      try {
        return await call("postman_import", { key, picks });
      } finally {
        unlisten();
      }
    },
    cookieDelete: ({ domain, path, name }) => call("cookie_delete", { domain, path, name }),
    // The preview answers a blob: address itself; the core answers a page id.
    visualizationUrl: async (html) => {
      const page = await call("visualization_page", { html });
      return transport.isDesktop ? visualizationAddress(page, navigator.userAgent) : page;
    },

    onMenu: on("menu"),
    onMcpEvent: on("mcp-event"),
    onUpdateStatus: on("update-status"),
    onImportProgress: on("import-progress"),
    onFolderStatus: on("folder-status"),
    onCloudSync: on("cloud-sync"),
    onCloudKeys: on("cloud-keys"),
    onCloudRoles: onBare("cloud-roles"),
    onCloudSignedOut: onBare("cloud-signed-out"),
    onCloudMembers: on("cloud-members"),
    onCloudInvitations: onBare("cloud-invitations"),

    pickPaths: async (options) => {
      const chosen = await shell<string | string[] | null>("plugin:dialog|open", { ...options });
      if (chosen === null || chosen === undefined) return null;
      return Array.isArray(chosen) ? chosen : [chosen];
    },
    pickSavePath: async (options) => (await shell<string | null>("plugin:dialog|save", { ...options })) ?? null,
    onFileDrop: (callback) => transport.listen<FileDrop>("file-drop", callback),
    onCloseRequested: (callback) => transport.listen<null>("close-requested", () => callback()),
    closeWindow: () => shell("plugin:window|close"),
    setWindowTheme: (theme) => shell("plugin:window|set_theme", { theme }),
    setZoom: (factor) => shell("plugin:webview|set_zoom", { factor }),
    startDragging: () => shell("plugin:window|start_dragging"),
  };

  return {
    ...(members as unknown as CommandMembers),
    ...special,
    isDesktop: transport.isDesktop,
    invoke: (command, args) => call(command, args),
    listen: (event, callback) => transport.listen(event, callback),
    channel: (callback) => transport.channel(callback),
  } as CoreApi;
}
