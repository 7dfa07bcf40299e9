// The headers as received.
import type { ResponseMeta } from "../../../core/contract";
import { t } from "../../../i18n";

export function HeadersPanel({ meta }: { meta: ResponseMeta }) {
  return (
    <table className="response-table selectable" data-testid="headers-panel">
      <thead>
        <tr>
          <th>{t("header::Name")}</th>
          <th>{t("Value")}</th>
        </tr>
      </thead>
      <tbody>
        {meta.headers.map(([name, value], index) => (
          <tr key={index}>
            <td className="header-name">{name}</td>
            <td>{value}</td>
          </tr>
        ))}
      </tbody>
    </table>
  );
}
