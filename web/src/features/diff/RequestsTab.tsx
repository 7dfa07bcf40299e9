// The Request tab of a comparison: the requests behind both answers, masked.
import { t } from "../../i18n";
import type { ComparedRequest } from "./compared";
import { ChangeList, Listing, summaryText } from "./DiffParts";
import type { RequestRow } from "./requestRows";
import type { DiffAnswer } from "./types";

export function RequestsTab({ other, mine, rows, answer }: { other: ComparedRequest | null; mine: ComparedRequest | null; rows: RequestRow[]; answer: DiffAnswer | null }) {
  if (!other) return <p className="body-note">{t("The request of the other response is not known.")}</p>;
  if (!mine) return <p className="body-note">{t("The request of this response is not known.")}</p>;
  const bothBodies = other.body !== null && mine.body !== null;
  let stop = 0;
  return (
    <div className="compare-request" data-testid="compare-request">
      {(other.bodyNote === "draft" || mine.bodyNote === "draft") && <p className="muted">{t("The body of a request from history or an example is shown as written in it, before variables and scripts.")}</p>}
      {(!other.headers || !mine.headers) && <p className="muted">{t("The headers of one of the requests are not known (a saved example does not keep them), so headers are not compared.")}</p>}
      <table className="compare-table">
        <tbody>
          {rows.map((row) => (
            <tr key={row.name} className={row.differs ? "differs" : ""} data-stop={row.differs ? stop++ : undefined}>
              <th>{row.name}</th>
              <td>{row.other ?? "—"}</td>
              <td>{row.mine ?? "—"}</td>
            </tr>
          ))}
        </tbody>
      </table>
      <h4>{t("Body")}</h4>
      {!bothBodies ? (
        <p className="muted">{t("The body of one of the requests is not known.")}</p>
      ) : !answer ? null : !answer.ok ? (
        <p className="error-text">{t("Cannot compare the bodies: {error}", { error: answer.message })}</p>
      ) : (
        <>
          <p className="compare-summary">{summaryText(answer.diff)}</p>
          {answer.diff.kind === "text" ? <Listing rows={answer.diff.rows} cut={answer.diff.rowsCut} masked firstStop={stop} /> : <ChangeList diff={answer.diff} firstStop={stop} masked />}
        </>
      )}
    </div>
  );
}
