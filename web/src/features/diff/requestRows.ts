// The requests behind two answers, row by row: method, URL and each header, credentials masked.
import type { ResponseMeta } from "../../core/contract";
import { translate } from "../../i18n";
import { isSensitiveHeader } from "../../stores/vault";
import type { RequestTab } from "../../stores/tabs";
import { maskedUrl, maskedValue } from "../../ui/requestCompare";
import { sentHeaders, writtenBody, type ComparedRequest } from "./compared";

export interface RequestRow {
  name: string;
  other: string | null;
  mine: string | null;
  differs: boolean;
}

const joined = (headers: [string, string][], name: string) => {
  const values = headers.filter(([key]) => key.toLowerCase() === name).map(([, value]) => value);
  return values.length === 0 ? null : values.join(", ");
};

export function requestRows(other: ComparedRequest, mine: ComparedRequest): RequestRow[] {
  const rows: RequestRow[] = [
    { name: translate("compare::Method"), other: other.method, mine: mine.method, differs: other.method !== mine.method },
    { name: "URL", other: maskedUrl(other.url), mine: maskedUrl(mine.url), differs: other.url !== mine.url },
  ];
  if (!other.headers || !mine.headers) return rows;
  const names = [...new Set([...other.headers, ...mine.headers].map(([key]) => key.toLowerCase()))];
  for (const name of names) {
    const left = joined(other.headers, name);
    const right = joined(mine.headers, name);
    const hide = (value: string | null) => (value !== null && isSensitiveHeader(name) ? maskedValue : value);
    rows.push({ name, other: hide(left), mine: hide(right), differs: left !== right });
  }
  return rows;
}

// This response's request: the tab's draft as written, with the headers its connection log shows.
export function thisRequest(tab: RequestTab, meta: ResponseMeta): ComparedRequest {
  const draft = tab.draft;
  return { method: draft.method, url: draft.url, headers: sentHeaders(meta), body: writtenBody(draft), bodyNote: "draft" };
}
