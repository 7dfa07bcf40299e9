// The browser preview's transport: commands answered by handlers over data in
// memory, deep-copied on the way in and out so callers never share objects.
import type { Transport } from "../core/api";
import { commandTable, shellCommandTable, type Args, type ArgsOf, type ChannelHandle, type CommandName, type ResultOf, type Unlisten } from "../core/contract";
import { emptyPreviewData, type PreviewData } from "./data";

export interface PreviewContext {
  readonly data: PreviewData;
  emit(event: string, payload?: unknown): void;
  send(channel: ChannelHandle | null | undefined, message: unknown): void;
  end(channel: ChannelHandle | null | undefined): void;
}

type Answer<T> = T | Promise<T>;
export type PreviewHandler<K extends CommandName> = (args: ArgsOf<K>, ctx: PreviewContext) => Answer<ResultOf<K>>;
export type PreviewHandlers = { [K in CommandName]?: PreviewHandler<K> } & {
  [shell: `plugin:${string}`]: (args: Args, ctx: PreviewContext) => Answer<unknown>;
};
// A feature's preview handlers, made once per preview over its shared data.
export type PreviewModule = (ctx: PreviewContext) => PreviewHandlers;

// The argument keys the contract gives a command; none for a command outside it.
function contractKeys(command: string): readonly string[] | undefined {
  if (Object.hasOwn(commandTable, command)) return commandTable[command as CommandName].keys;
  if (Object.hasOwn(shellCommandTable, command)) return shellCommandTable[command as keyof typeof shellCommandTable].keys;
  return undefined;
}

const copy = <T>(value: T): T => (value === undefined || value instanceof ArrayBuffer ? value : structuredClone(value));

// Every call and answer in order ("kv_get settings", "kv_get settings answered"), for tests.
export type CallLog = string[];

export type PreviewTransport = Transport & { emit: PreviewContext["emit"] };

export function createPreviewTransport(modules: PreviewModule[], data: PreviewData = emptyPreviewData(), log: CallLog = []): PreviewTransport {
  const listeners = new Map<string, Set<(payload: unknown) => void>>();
  const channels = new Map<number, (message: unknown) => void>();
  let nextChannel = 1;

  const ctx: PreviewContext = {
    data,
    emit(event, payload) {
      for (const callback of [...(listeners.get(event) ?? [])]) {
        try {
          callback(copy(payload));
        } catch (error) {
          console.error(error);
        }
      }
    },
    send(channel, message) {
      const callback = channel ? channels.get(channel.channel) : undefined;
      if (!callback) return;
      try {
        callback(copy(message));
      } catch (error) {
        console.error(error);
      }
    },
    end(channel) {
      if (channel) channels.delete(channel.channel);
    },
  };

  const handlers: Record<string, (args: Args, ctx: PreviewContext) => unknown> = {};
  for (const module of modules) Object.assign(handlers, module(ctx));
  const outside = Object.keys(handlers).filter((command) => !contractKeys(command));
  if (outside.length) throw new Error(`the preview answers commands outside the contract: ${outside.join(", ")}`);

  return {
    isDesktop: false,
    emit: ctx.emit,
    async invoke<T>(command: string, args: Args = {}): Promise<T> {
      const handler = handlers[command];
      const entry = typeof args.key === "string" ? `${command} ${args.key}` : command;
      log.push(entry);
      const keys = contractKeys(command);
      if (!handler || !keys) throw `Command ${command} not found`;
      // The handler gets the contract's keys only, as the core reads no others.
      // Channels pass by reference: only the other values are copied.
      const copied: Args = {};
      for (const key of keys) {
        if (!Object.hasOwn(args, key)) continue;
        const value = args[key];
        copied[key] = value && typeof value === "object" && "channel" in value ? value : copy(value ?? null);
      }
      try {
        return copy((await handler(copied, ctx)) as T);
      } finally {
        log.push(`${entry} answered`);
      }
    },
    async listen<T>(event: string, callback: (payload: T) => void): Promise<Unlisten> {
      let set = listeners.get(event);
      if (!set) listeners.set(event, (set = new Set()));
      const entry = callback as (payload: unknown) => void;
      set.add(entry);
      return () => {
        set.delete(entry);
      };
    },
    channel<T>(callback: (message: T) => void): ChannelHandle {
      const id = nextChannel++;
      channels.set(id, callback as (message: unknown) => void);
      return { channel: id };
    },
  };
}
