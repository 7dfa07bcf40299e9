// The Headers tab of a comparison: the status and each header of both sides.
import type { ResponseMeta } from "../../core/contract";
import { t } from "../../i18n";
import type { OtherResponse } from "./compared";
import { useCompare } from "./compareStore";
import type { HeaderRow } from "./headerRows";

export function HeadersTab({ other, meta, otherLabel, rows, statusDiffers, collectionId }: { other: OtherResponse; meta: ResponseMeta; otherLabel: string; rows: HeaderRow[]; statusDiffers: boolean; collectionId: string | null }) {
  const store = useCompare.getState();
  let stop = statusDiffers ? 1 : 0;
  return (
    <table className="compare-table" data-testid="compare-headers">
      <thead>
        <tr>
          <th />
          <th>{otherLabel}</th>
          <th>{t("This response")}</th>
          <th />
        </tr>
      </thead>
      <tbody>
        <tr className={statusDiffers ? "differs" : ""} data-stop={statusDiffers ? 0 : undefined}>
          <th>{t("compare::Status")}</th>
          <td>{`${other.status} ${other.statusText}`.trim() || "—"}</td>
          <td>{`${meta.status} ${meta.statusText}`.trim()}</td>
          <td />
        </tr>
        {rows.map((row) => (
          <tr key={row.name} className={row.ignored ? "ignored" : row.differs ? "differs" : ""} data-testid="compare-header-row" data-stop={row.differs ? stop++ : undefined}>
            <th>{row.name}</th>
            <td>{row.other ?? "—"}</td>
            <td>{row.mine ?? "—"}</td>
            <td>
              <button type="button" className="link" onClick={() => (row.ignored ? store.compareHeader(collectionId, row.name) : store.ignoreHeader(collectionId, row.name))}>
                {row.ignored ? t("Compare this header") : t("Do not compare this header")}
              </button>
            </td>
          </tr>
        ))}
      </tbody>
    </table>
  );
}
