// The page a visualization is shown as: its own HTML behind a policy that lets
// it run scripts and load libraries over HTTPS but make no requests from script,
// with `pm.getData` defined before its own scripts run.
export const visualizationPolicy =
  "default-src 'none'; script-src 'unsafe-inline' 'unsafe-eval' https:; style-src 'unsafe-inline' https:; img-src data: blob: https:; font-src data: https:; media-src data: blob: https:; connect-src 'none'; frame-src 'none'; form-action 'none'; base-uri 'none'";

// JSON inside a script element: no "<" can end the element early.
const embedded = (value: string | null) => JSON.stringify(value).replace(/</g, "\\u003c");

function head(dataJson: string | null, dataError: string | null): string {
  const getData = `var pm = (window.pm = window.pm || {}); pm.getData = function (callback) {
  var error = ${embedded(dataError)}, text = ${embedded(dataJson)};
  if (error !== null) return callback(new Error(error));
  if (text === null) return callback(null, undefined);
  var value; try { value = JSON.parse(text); } catch (e) { return callback(e); }
  callback(null, value);
};`;
  return `<meta charset="utf-8"><meta http-equiv="Content-Security-Policy" content="${visualizationPolicy}"><base target="_blank"><script>${getData}</script>`;
}

// After the first <head>, else the first <html>, else a leading doctype, else first.
export function visualizationPage(html: string, dataJson: string | null, dataError: string | null): string {
  const inserted = head(dataJson, dataError);
  const at = [/<head(\s[^>]*)?>/i, /<html(\s[^>]*)?>/i, /^\uFEFF?\s*<!doctype[^>]*>/i].map((pattern) => pattern.exec(html)).find((match) => match !== null);
  if (!at) return inserted + html;
  const end = at.index + at[0].length;
  return html.slice(0, end) + inserted + html.slice(end);
}
