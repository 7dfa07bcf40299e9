// Settings: the proxy and the certificates, pushed to the core as they change.
import { useEffect, useState } from "react";
import type { ClientCert, Proxy, SystemProxy } from "../../core/contract";
import { coreApi } from "../../core/current";
import { t } from "../../i18n";
import { useSettings } from "../../stores/settings";
import { FileButton, Row, Segmented, Switch } from "../../ui/controls";
import { systemProxyLines } from "./systemProxyText";

const caFilter = [{ name: "PEM, CRT, CER, DER", extensions: ["pem", "crt", "cer", "der"] }];
const certFilter = [{ name: "PEM, CRT, CER, P12, PFX", extensions: ["pem", "crt", "cer", "p12", "pfx"] }];

const newCert = (): ClientCert => ({ host: "", cert: "", key: "", passphrase: "", enabled: true });

async function pickFile(title: string, filters?: { name: string; extensions: string[] }[]): Promise<string | null> {
  const chosen = await coreApi().pickPaths({ title, filters, multiple: false }).catch(() => null);
  return chosen?.[0] ?? null;
}

function SystemNow() {
  const [proxy, setProxy] = useState<SystemProxy | null | undefined>(undefined);
  useEffect(() => {
    coreApi()
      .systemProxy()
      .then(setProxy, () => setProxy(null));
  }, []);
  return (
    <Row label={t("Now")}>
      <div className="system-proxy" data-testid="system-proxy">
        {proxy === undefined ? "…" : systemProxyLines(proxy).map((line) => <div key={line}>{line}</div>)}
      </div>
    </Row>
  );
}

function ProxySection() {
  const { proxy, update } = useSettings((state) => ({ proxy: state.proxy, update: state.update }));
  const setProxy = (change: Partial<Proxy>) => update({ proxy: { ...useSettings.getState().proxy, ...change } });
  return (
    <>
      <h4>{t("Proxy")}</h4>
      <Row label={t("Mode")}>
        <Segmented
          label={t("Mode")}
          value={proxy.mode}
          choices={[
            { value: "off", label: t("No proxy") },
            { value: "system", label: t("proxy::System") },
            { value: "custom", label: t("proxy::Custom") },
          ]}
          onChange={(mode) => setProxy({ mode })}
          testId="proxy-mode"
        />
      </Row>
      {proxy.mode === "system" && <SystemNow />}
      {proxy.mode === "custom" && (
        <>
          <Row label={t("Address")} hint={t("http://, https://, socks5:// or socks5h://, where the proxy resolves host names.")}>
            <input aria-label={t("Address")} placeholder="http://proxy.example:3128" value={proxy.url} onChange={(event) => setProxy({ url: event.target.value })} />
          </Row>
          <Row label={t("Username")}>
            <input aria-label={t("Username")} value={proxy.username} onChange={(event) => setProxy({ username: event.target.value })} />
          </Row>
          <Row label={t("Password")}>
            <input type="password" aria-label={t("Password")} value={proxy.password} onChange={(event) => setProxy({ password: event.target.value })} />
          </Row>
          <Row
            label={t("Bypass")}
            hint={t("Separated by commas: a domain (with its subdomains), a pattern starting with *., an IP address, or an address range with a prefix length.")}
          >
            <input aria-label={t("Bypass")} value={proxy.bypass} onChange={(event) => setProxy({ bypass: event.target.value })} />
          </Row>
        </>
      )}
      {proxy.mode !== "off" && <p className="muted">{t("Requests, collection runs, pm.sendRequest and WebSocket go through the proxy.")}</p>}
    </>
  );
}

function ClientCertRow({ cert, index }: { cert: ClientCert; index: number }) {
  const change = (patch: Partial<ClientCert>) => {
    const list = useSettings.getState().clientCerts.map((entry, at) => (at === index ? { ...entry, ...patch } : entry));
    useSettings.getState().update({ clientCerts: list });
  };
  const remove = () => useSettings.getState().update({ clientCerts: useSettings.getState().clientCerts.filter((_, at) => at !== index) });
  const choose = async (field: "cert" | "key", title: string, filters?: typeof certFilter) => {
    const path = await pickFile(title, filters);
    if (path) change({ [field]: path });
  };
  return (
    <div className="client-cert" data-testid="client-cert">
      <div className="client-cert-head">
        <Switch label="" checked={cert.enabled} onChange={(enabled) => change({ enabled })} />
        <input aria-label={t("Host")} placeholder="api.example.com" value={cert.host} onChange={(event) => change({ host: event.target.value })} />
        <button type="button" className="link" onClick={remove}>
          {t("Remove")}
        </button>
      </div>
      <div className="client-cert-files">
        <FileButton label={t("Certificate…")} path={cert.cert} placeholder={t("Certificate…")} onPick={() => choose("cert", t("Certificate…"), certFilter)} />
        <FileButton label={t("Key…")} path={cert.key} placeholder={t("Key…")} onPick={() => choose("key", t("Key…"))} />
        <input type="password" aria-label={t("Passphrase")} placeholder={t("Passphrase")} value={cert.passphrase} onChange={(event) => change({ passphrase: event.target.value })} />
      </div>
    </div>
  );
}

function CertificatesSection() {
  const { caFile, clientCerts, update } = useSettings((state) => ({ caFile: state.caFile, clientCerts: state.clientCerts, update: state.update }));
  const chooseCa = async () => {
    const path = await pickFile(t("CA certificates"), caFilter);
    if (path) update({ caFile: path });
  };
  return (
    <>
      <h4>{t("Certificates")}</h4>
      <Row label={t("CA certificates")} hint={t("Add a PEM bundle or a DER certificate for servers whose certificates are missing from the system trust store.")}>
        <FileButton label={t("CA certificates")} path={caFile} placeholder={t("Choose a file")} onPick={chooseCa} onClear={() => update({ caFile: "" })} />
      </Row>
      <Row
        label={t("Client certificates")}
        hint={t("A certificate goes only to its host: an exact host, or *. and a domain for its subdomains, with or without a port; as a PEM certificate with its key, or as a PKCS#12 file (.p12, .pfx).")}
      >
        {clientCerts.map((cert, index) => (
          <ClientCertRow key={index} cert={cert} index={index} />
        ))}
        <button type="button" onClick={() => update({ clientCerts: [...clientCerts, newCert()] })}>
          {t("Add a certificate")}
        </button>
      </Row>
    </>
  );
}

export function NetworkPage() {
  return (
    <>
      <h3>{t("Network")}</h3>
      <ProxySection />
      <CertificatesSection />
    </>
  );
}
