// An HTML answer drawn in a frame that runs no scripts, from an object address.
import { useEffect, useState } from "react";
import { formatSize, t } from "../../../i18n";
import { previewChars } from "./limits";
import { previewDocument } from "./previewDocument";

export function HtmlPreview({ html }: { html: string }) {
  const [address, setAddress] = useState<string | null>(null);
  const tooLarge = html.length > previewChars;
  useEffect(() => {
    if (tooLarge) return;
    const url = URL.createObjectURL(new Blob([previewDocument(html)], { type: "text/html;charset=utf-8" }));
    setAddress(url);
    return () => URL.revokeObjectURL(url);
  }, [html, tooLarge]);
  if (tooLarge) return <p className="body-note">{t("The page is too large to preview ({size}). It is shown as text in Raw.", { size: formatSize(html.length) })}</p>;
  return (
    <div className="html-preview">
      <p className="muted body-note">{t("Scripts and anything from the network are off in the preview.")}</p>
      {address && <iframe title={t("Preview")} sandbox="" src={address} data-testid="html-preview" />}
    </div>
  );
}
