// The pure steps of preparing a load test: transactions, scenarios, hosts and URLs.
import { t } from "../../i18n";
import type { GroupSpec, ScenarioSpec } from "./plan";
import type { Scenario, Transaction } from "./settings";

export interface Specs<T> {
  specs: T[];
  problems: string[];
}

// Transactions by request id become ranges of positions among the test's requests.
export function transactionSpecs(groups: Transaction[], requestIds: string[]): Specs<GroupSpec> {
  const specs: GroupSpec[] = [];
  const problems: string[] = [];
  for (const group of groups) {
    const name = group.name.trim();
    const [first, last] = [requestIds.indexOf(group.first), requestIds.indexOf(group.last)];
    if (!name) problems.push(t("A transaction needs a name."));
    else if (first < 0 || last < 0) problems.push(t("The transaction “{name}” starts or ends with a request that is not in the test.", { name }));
    else if (first > last) problems.push(t("The transaction “{name}” ends before it starts.", { name }));
    else specs.push({ name, first, last });
  }
  return { specs, problems };
}

export interface FolderView {
  // The folder's name, or null when it is gone.
  nameOf: (folderId: string) => string | null;
  // Whether the request lies in the folder at any depth.
  holds: (folderId: string, requestId: string) => boolean;
}

export function scenarioSpecs(scenarios: Scenario[], requestIds: string[], folders: FolderView): Specs<ScenarioSpec> {
  const specs: ScenarioSpec[] = [];
  const problems: string[] = [];
  for (const scenario of scenarios) {
    const { folderId } = scenario;
    const name = folderId === null ? t("All requests") : (folders.nameOf(folderId) ?? "?");
    const requests = requestIds.flatMap((id, position) => (folderId === null || folders.holds(folderId, id) ? [position] : []));
    if (!(Number.isFinite(scenario.share) && scenario.share > 0)) problems.push(t("The share of the scenario “{name}” must be more than 0.", { name }));
    else if (requests.length === 0) problems.push(t("The scenario “{name}” has none of the requests of the test.", { name }));
    else specs.push({ name, share: scenario.share, requests });
  }
  return { specs, problems };
}

export interface HostCount {
  host: string;
  count: number;
}

function hostOf(url: string): string | null {
  const scheme = /^[A-Za-z][A-Za-z0-9+.-]*:\/\//.exec(url);
  if (!scheme) return null;
  const rest = url.slice(scheme[0].length);
  const authority = rest.slice(0, rest.search(/[/?#]|$/));
  return authority.slice(authority.lastIndexOf("@") + 1);
}

export function loadHosts(urls: string[]): HostCount[] {
  const counts = new Map<string, number>();
  for (const url of urls) {
    const host = hostOf(url);
    if (host !== null) counts.set(host, (counts.get(host) ?? 0) + 1);
  }
  return [...counts].map(([host, count]) => ({ host, count })).sort((a, b) => b.count - a.count || (a.host < b.host ? -1 : a.host > b.host ? 1 : 0));
}

// A URL builder percent-encodes kept {{names}}; the core needs them in braces.
export function restoreBraces(url: string): string {
  return url.replace(/%7B%7B(.*?)%7D%7D/gi, (_, name: string) => {
    try {
      return `{{${decodeURIComponent(name)}}}`;
    } catch {
      return `{{${name}}}`;
    }
  });
}
