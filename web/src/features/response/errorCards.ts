// The card of a failed send, by its kind.
import type { SendError } from "../../core/contract";
import { deferText, translate } from "../../i18n";

export interface ErrorCard {
  title: string;
  hint: string | null;
  action: "certificates" | "proxy" | null;
  quiet: boolean;
  // The first bytes the server sent, for kinds that are about them.
  startOfAnswer: boolean;
}

const cards: Record<string, { title: string; hint?: string }> = {
  cancelled: { title: deferText("Request cancelled") },
  skipped: {
    title: deferText("The request was skipped"),
    hint: deferText("A pre-request script called pm.execution.skipRequest(): the request was not sent, and its tests did not run."),
  },
  timeout: { title: deferText("The request timed out"), hint: deferText("Increase the timeout in Settings, or check that the server answers.") },
  dns: { title: deferText("Could not resolve the host"), hint: deferText("Check the URL, your network and VPN. Variables in the host must be defined.") },
  connect: { title: deferText("Could not connect"), hint: deferText("The server refused the connection or is not running on this port.") },
  tls: {
    title: deferText("TLS / certificate error"),
    hint: deferText(
      "For a company or self-signed certificate, add its CA certificate in Settings → Network, or turn off certificate verification for this request (Settings tab).",
    ),
  },
  too_large: {
    title: deferText("The response is too large"),
    hint: deferText("Larkspire reads a body of up to 512 MB and a header of up to 100 KB."),
  },
  redirects: { title: deferText("Too many redirects") },
  url: { title: deferText("The URL is not valid"), hint: deferText("Check the URL; undefined {{variables}} are shown in red.") },
  file: { title: deferText("Cannot read a file"), hint: deferText("A file in the body was moved or deleted.") },
  expects_tls: {
    title: deferText("The server expects HTTPS"),
    hint: deferText(
      "This port answers with TLS, and the request went over http://. Change http:// to https:// in the address or in the variable it comes from.",
    ),
  },
  http2_only: {
    title: deferText("The server speaks only HTTP/2"),
    hint: deferText(
      "Without TLS, Larkspire sends HTTP/1.1, and this server (a gRPC one, for example) does not answer it. Check the address and port.",
    ),
  },
  not_http: { title: deferText("The server did not answer in HTTP"), hint: deferText("Check the address and port: another service may be listening there.") },
};

const answerKinds = new Set(["expects_tls", "http2_only", "not_http"]);
const proxyKinds = new Set(["connect", "dns", "network", "timeout"]);

export function errorCard(kind: string, proxyOn: boolean): ErrorCard {
  const card = cards[kind] ?? { title: deferText("The request failed") };
  const action = kind === "tls" ? "certificates" : proxyOn && proxyKinds.has(kind) ? "proxy" : null;
  return {
    title: translate(card.title),
    hint: card.hint ? translate(card.hint) : null,
    action,
    quiet: kind === "cancelled" || kind === "skipped",
    startOfAnswer: answerKinds.has(kind),
  };
}

// The one-line text of a failure, for the console and comparisons.
export function errorLine(error: Pick<SendError, "kind" | "message">): string {
  if (!answerKinds.has(error.kind)) return error.message;
  return `${errorCard(error.kind, false).title}. ${translate("Start of the answer: {bytes}", { bytes: error.message })}`;
}
