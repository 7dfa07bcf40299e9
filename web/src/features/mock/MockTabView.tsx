// The collection's "Mock server" tab: start and stop, port and delay, the
// override switch, recording, and the call log and examples.
import "./mock.css";
import { useMemo, useState } from "react";
import type { MockLogEntry } from "../../core/contract";
import { t } from "../../i18n";
import { openRequest, type Tab } from "../../stores/tabs";
import { useUi } from "../../stores/ui";
import { useWorkspace } from "../../stores/workspace";
import { copyText } from "../../ui/clipboard";
import { Switch } from "../../ui/controls";
import { LiveList } from "../../ui/live";
import { addressOf, collectionBaseVariable, detectedService, serverOf, useMockServers, type MockServerState } from "./store";

const digits = (text: string) => text.replace(/\D/g, "").slice(0, 5);
const actions = () => useMockServers.getState();

function time(at: number): string {
  const date = new Date(at);
  const two = (value: number) => String(value).padStart(2, "0");
  return `${two(date.getHours())}:${two(date.getMinutes())}:${two(date.getSeconds())}.${String(date.getMilliseconds()).padStart(3, "0")}`;
}

// The server's state without its call log.
type MockControls = Omit<MockServerState, "entries" | "dropped">;

function StateLine({ collectionId, server }: { collectionId: string; server: MockControls }) {
  const [port, setPort] = useState("");
  const address = addressOf(server);
  if (server.status === "running" && address)
    return (
      <div className="mock-state" data-testid="mock-state">
        <span className="mock-running">{server.recording ? t("Recording") : t("Running")}</span>
        <code data-testid="mock-address">{address}</code>
        <button type="button" onClick={() => copyText(address).then(() => useUi.getState().toast(t("Address copied")))}>
          {t("Copy the address")}
        </button>
      </div>
    );
  const start = () => void actions().start(collectionId, port ? Number(port) : null);
  return (
    <div className="mock-state" data-testid="mock-state">
      <span className={server.error ? "mock-stopped error" : "mock-stopped"}>{server.status === "starting" ? t("Starting…") : t("Stopped")}</span>
      <label>
        {t("Port")}
        <input aria-label={t("Port")} data-testid="mock-port" placeholder="4010" value={port} onChange={(event) => setPort(digits(event.target.value))} onKeyDown={(event) => event.key === "Enter" && start()} />
      </label>
      {server.error && <div className="mock-error" data-testid="mock-error">{server.error}</div>}
    </div>
  );
}

function DelayField({ collectionId, delay }: { collectionId: string; delay: number }) {
  const [text, setText] = useState<string | null>(null);
  const apply = () => {
    if (text !== null) void actions().setDelay(collectionId, text === "" ? 0 : Number(text));
    setText(null);
  };
  return (
    <label className="mock-delay" title={t("Every answer waits this long; the x-mock-response-delay header sets it for one call.")}>
      {t("Delay")}
      <input aria-label={t("Delay")} data-testid="mock-delay" placeholder="0" value={text ?? (delay ? String(delay) : "")} onChange={(event) => setText(digits(event.target.value))} onBlur={apply} onKeyDown={(event) => event.key === "Enter" && apply()} />
      {t("ms")}
    </label>
  );
}

function RecordingBlock({ collectionId, server }: { collectionId: string; server: MockControls }) {
  const detected = detectedService(collectionId);
  const variable = collectionBaseVariable(collectionId);
  const [text, setText] = useState<string | null>(null);
  const apply = () => {
    if (text !== null) void actions().setTarget(collectionId, text);
    setText(null);
  };
  return (
    <div className="mock-recording">
      <Switch checked={server.recording} testId="mock-record" label={t("Record the answers of the service")} onChange={(on) => void actions().setRecording(collectionId, on)} />
      <label>
        {t("Service")}
        <input aria-label={t("Service")} data-testid="mock-target" placeholder="https://api.example.com" value={text ?? server.target ?? detected ?? ""} onChange={(event) => setText(event.target.value)} onBlur={apply} onKeyDown={(event) => event.key === "Enter" && apply()} />
      </label>
      {server.target && variable && detected && (
        <button type="button" onClick={() => void actions().setTarget(collectionId, "")}>
          {t("Use {variable}", { variable: `{{${variable}}}` })}
        </button>
      )}
      <p className="mock-hint">
        {server.recording
          ? t("Calls go on to the service, and its answers are kept as examples. When it does not answer, a saved example does.")
          : t("Every call goes on to the service as it came and gets its answer, which is kept as an example of the request with that method and path — without the call’s auth and cookies.")}
      </p>
      {server.recordError && <div className="mock-error" data-testid="mock-record-error">{server.recordError}</div>}
    </div>
  );
}

function serviceChip(entry: MockLogEntry) {
  if (!entry.live) return null;
  const label = entry.saved === "new" ? t("Recorded") : entry.saved === "updated" ? t("Updated") : t("From the service");
  const title = entry.saved ? t("The service answered; the answer is kept as an example.") : t("The service answered.");
  return <span className="mock-chip-live" title={title}>{label}</span>;
}

function CallRow({ entry }: { entry: MockLogEntry }) {
  const miss = !entry.example && entry.status >= 400;
  const open = entry.requestId ? () => void openRequest(entry.requestId!) : undefined;
  return (
    <div className={miss ? "mock-call miss" : "mock-call"} data-testid="mock-call" title={open ? t("Open the request") : undefined} onClick={open}>
      <span className="mock-call-time">{time(entry.at)}</span>
      <span className="mock-call-method">{entry.method}</span>
      <span className="mock-call-path">{entry.path}</span>
      <span className={`mock-call-status s${Math.floor(entry.status / 100)}`}>{entry.status}</span>
      {serviceChip(entry)}
      <span className="mock-call-name">{entry.live ? entry.request : entry.example}</span>
      <span className="mock-call-ms">{entry.ms} ms</span>
      {entry.note && <div className="mock-call-note" title={entry.note}>{entry.note}</div>}
    </div>
  );
}

// Rows of one line, or two with a note: drawn at these heights, never measured.
const lineRow = 23;
const noteRow = 39;

// The log follows new calls; scrolled up, it keeps what it shows and counts what came.
function CallList({ server }: { server: Pick<MockServerState, "entries" | "dropped"> }) {
  const { entries, dropped } = server;
  // A call's place in the whole log: entries come in the order they were answered.
  const rows = useMemo(() => entries.map((entry, index) => ({ entry, place: dropped + index })), [entries, dropped]);
  return (
    <div className="mock-call-list">
      <LiveList
        items={rows}
        keyOf={(row) => row.place}
        sizeOf={(row) => (row.entry.note ? noteRow : lineRow)}
        row={(row) => <CallRow entry={row.entry} />}
        newText={(count) => t("{count} new call|{count} new calls", { count })}
        testId="mock-call-list"
      />
    </div>
  );
}

// The log's own subscription: a busy server redraws this panel, not the whole tab.
const useLog = (collectionId: string) =>
  useMockServers((state) => {
    const { entries, dropped, status } = serverOf(state, collectionId);
    return { entries, dropped, status };
  });

function CallsPanel({ collectionId }: { collectionId: string }) {
  const server = useLog(collectionId);
  const total = server.dropped + server.entries.length;
  return (
    <div className="mock-calls" data-testid="mock-calls">
      <div className="mock-calls-head">
        <span>{t("{count} call|{count} calls", { count: total })}</span>
        <button type="button" disabled={total === 0} onClick={() => actions().clearLog(collectionId)}>
          {t("Clear the log")}
        </button>
      </div>
      {server.dropped > 0 && <div className="mock-dropped">{t("{count} earlier call is not kept.|{count} earlier calls are not kept.", { count: server.dropped })}</div>}
      {server.entries.length === 0 ? (
        <p className="mock-empty">{server.status === "running" ? t("Calls to the server show here as they come.") : t("Start the server to answer calls with the saved examples.")}</p>
      ) : (
        <CallList server={server} />
      )}
    </div>
  );
}

function ExamplesPanel({ server }: { server: MockControls }) {
  if (server.routes.length === 0) return <p className="mock-empty">{t("No request of this collection has saved examples yet: save a response as an example to serve it.")}</p>;
  return (
    <table className="mock-routes" data-testid="mock-routes">
      <thead>
        <tr>
          <th>{t("Path")}</th>
          <th>{t("http::Status")}</th>
          <th>{t("Example")}</th>
          <th>{t("Request")}</th>
        </tr>
      </thead>
      <tbody>
        {server.routes.map((route, index) => (
          <tr key={index} onClick={() => void openRequest(route.requestId)}>
            <td>{route.method} {route.path}</td>
            <td>{route.status}</td>
            <td>{route.example}</td>
            <td>{route.request}</td>
          </tr>
        ))}
      </tbody>
    </table>
  );
}

function CallsBadge({ collectionId }: { collectionId: string }) {
  const total = useMockServers((state) => {
    const { entries, dropped } = serverOf(state, collectionId);
    return dropped + entries.length;
  });
  return total > 0 ? <span className="badge">{total}</span> : null;
}

// The tab without the log: it changes with the server's settings, not with its calls.
const useControls = (collectionId: string) =>
  useMockServers((state) => {
    const { entries: _entries, dropped: _dropped, ...rest } = serverOf(state, collectionId);
    return rest;
  });

export function MockTabView({ tab }: { tab: Tab }) {
  const { collectionId } = tab as Extract<Tab, { kind: "mock" }>;
  const server = useControls(collectionId);
  const name = useWorkspace((state) => state.collections[collectionId]?.name ?? "");
  const [panel, setPanel] = useState<"calls" | "examples">("calls");
  const variable = collectionBaseVariable(collectionId);
  const address = addressOf(server);
  const running = server.status === "running";
  return (
    <section className="mock-tab" data-testid="mock-tab" aria-label={t("Mock server")}>
      <header className="mock-head">
        <span className="kicker">{t("Mock server")}</span>
        <h2>{name}</h2>
        {running ? (
          <button type="button" data-testid="mock-stop" onClick={() => void actions().stop(collectionId)}>{t("Stop")}</button>
        ) : (
          <button type="button" data-testid="mock-start" disabled={server.status === "starting"} onClick={() => void actions().start(collectionId, null)}>{t("Start")}</button>
        )}
      </header>
      <StateLine collectionId={collectionId} server={server} />
      <DelayField collectionId={collectionId} delay={server.delay} />
      <p className="mock-hint">
        {t("A call gets the saved example with the same method and path — a variable or an id in the path takes any value — and, of several, the one whose request body fits. The x-mock-response-code, x-mock-response-name and x-mock-response-delay headers pick an example or a wait for one call; dynamic variables such as {{$guid}} get new values for each call.")}
      </p>
      {running && variable && address && (
        <Switch
          checked={server.override !== null}
          testId="mock-override"
          label={t("Send the requests of this collection to the mock server")}
          onChange={(on) => actions().setOverride(collectionId, on)}
        />
      )}
      {running && variable && address && (
        <p className="mock-hint">
          {server.override !== null
            ? t("{variable} is {address} while the server runs; the environment stays as it is.", { variable: `{{${variable}}}`, address })
            : t("{variable} becomes the server’s address while it runs; the environment stays as it is.", { variable: `{{${variable}}}` })}
        </p>
      )}
      {running && <RecordingBlock collectionId={collectionId} server={server} />}
      <div className="mock-subtabs" role="tablist">
        <button type="button" role="tab" aria-selected={panel === "calls"} onClick={() => setPanel("calls")}>
          {t("Calls")} <CallsBadge collectionId={collectionId} />
        </button>
        <button type="button" role="tab" aria-selected={panel === "examples"} onClick={() => setPanel("examples")}>
          {t("Examples")} <span className="badge">{server.routes.length}</span>
        </button>
      </div>
      {panel === "calls" ? <CallsPanel collectionId={collectionId} /> : <ExamplesPanel server={server} />}
    </section>
  );
}
