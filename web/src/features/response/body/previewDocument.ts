// The HTML preview's document: the page's own text behind a strict policy that
// shuts out scripts and the network, links opening outside the frame.
export const previewPolicy = "default-src 'none'; img-src data: blob:; style-src 'unsafe-inline'; font-src data:; media-src data: blob:";

const guard = `<meta http-equiv="Content-Security-Policy" content="${previewPolicy}"><base target="_blank">`;

// After a leading doctype (past an optional byte-order mark and blanks), else first.
export function previewDocument(html: string): string {
  const doctype = /^\uFEFF?\s*<!doctype[^>]*>/i.exec(html);
  if (!doctype) return guard + html;
  const end = doctype[0].length;
  return html.slice(0, end) + guard + html.slice(end);
}
