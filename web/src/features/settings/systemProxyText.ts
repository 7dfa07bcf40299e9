// The lines that describe the system's proxy configuration.
import type { SystemProxy } from "../../core/contract";
import { t } from "../../i18n";

export function systemProxyLines(proxy: SystemProxy | null): string[] {
  const lines: string[] = [];
  const proxies = proxy
    ? ([
        ["HTTP: ", proxy.http],
        ["HTTPS: ", proxy.https],
        ["SOCKS: ", proxy.socks],
      ].filter(([, value]) => value) as [string, string][])
    : [];
  if (proxy?.pacUrl) {
    lines.push(`PAC: ${proxy.pacUrl}`);
    lines.push(
      proxies.length > 0
        ? t("The script decides for each address; the proxies below are used when it cannot be fetched.")
        : t("The script decides for each address."),
    );
  }
  for (const [label, value] of proxies) lines.push(label + value);
  if (!proxy?.pacUrl && proxies.length === 0) lines.push(t("No system proxy is set. Requests connect directly."));
  if (proxy && proxies.length > 0) {
    const bypass = [...proxy.bypass, ...(proxy.excludeSimple ? [t("simple host names")] : [])];
    if (bypass.length > 0) lines.push(t("Bypass: {list}", { list: bypass.join(", ") }));
  }
  if (proxy?.autoDiscovery && !proxy.pacUrl) {
    lines.push(t("Automatic proxy discovery (WPAD) is enabled in the system. Set a PAC URL or choose Custom and enter the proxy address."));
  }
  return lines;
}
