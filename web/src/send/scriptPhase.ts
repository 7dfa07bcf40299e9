// One scripts phase of a send in the sandbox, with the services it reaches.
import { grantsOf, runScripts, type SandboxWorker, type ScriptEvent, type ScriptResponse, type ScriptResult, type ScriptServices, type ScriptSource } from "../scripts";
import type { Cookie, RequestData } from "../core/contract";
import { useWorkspace } from "../stores/workspace";
import { coreApi } from "../core/current";
import { errorText } from "../core/errors";
import type { ConsoleSource } from "../stores/console";
import { serveVault, type VaultOperation } from "../stores/vault";
import { scriptCookieJar } from "./scriptCookieJar";
import { scriptResponse, responseText } from "./scriptIo";
import { scriptWireRequest } from "./build";
import { scriptVariables } from "./scriptVariables";
import { sendLogged } from "./sendLogged";
import type { ScriptReport } from "../stores/tabs";

export interface PhaseInput {
  event: ScriptEvent;
  scripts: ScriptSource[];
  collectionId: string | null;
  environmentId: string | null;
  local: Record<string, string>;
  request: RequestData;
  response: ScriptResponse | null;
  info: { requestName: string; requestId: string };
  cookies: Cookie[];
  key?: string;
  from: ConsoleSource;
  // A collection run's position and the iteration's data row.
  run?: { iteration: number; iterationCount: number; data: Record<string, unknown> };
  startWorker?: () => SandboxWorker;
}

// pm.sendRequest goes through the core like any send, logged as the script's.
function services(from: ConsoleSource): ScriptServices {
  return {
    async send(request, execId) {
      try {
        const meta = await sendLogged(scriptWireRequest(request, execId), null, { ...from, script: true });
        return { response: scriptResponse(meta, await responseText(meta).catch(() => "")) };
      } catch (error) {
        return { error: errorText((error as { message?: unknown }).message ?? error) };
      }
    },
    cancelSend: (execId) => void coreApi().cancelRequest(execId).catch(() => {}),
    cookies: (op) => scriptCookieJar(op as Parameters<typeof scriptCookieJar>[0]),
    vault: (op) => serveVault(op as VaultOperation),
  };
}

export async function runPhase(input: PhaseInput): Promise<{ result: ScriptResult; before: ReturnType<typeof scriptVariables> }> {
  const before = scriptVariables(input.collectionId, input.environmentId, input.local);
  const collection = input.collectionId ? useWorkspace.getState().collections[input.collectionId] : undefined;
  const result = await runScripts(
    {
      event: input.event,
      scripts: input.scripts,
      variables: before,
      request: input.request,
      response: input.response,
      info: { ...input.info, agent: false, inRun: input.run !== undefined, iteration: input.run?.iteration ?? 0, iterationCount: input.run?.iterationCount ?? 1 },
      data: input.run?.data ?? {},
      cookies: input.cookies,
    },
    { key: input.key, from: input.from, grants: grantsOf(collection?.data?.settings as Record<string, unknown> | undefined), services: services(input.from), startWorker: input.startWorker },
  );
  return { result, before };
}

export function reportOf(result: ScriptResult): ScriptReport {
  return { tests: result.tests, console: result.console, errors: result.errors, running: false, ...(result.visualization !== undefined ? { visualization: result.visualization } : {}) };
}
