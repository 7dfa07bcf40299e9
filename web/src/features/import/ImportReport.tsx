// The report of a finished import: what came in, what was kept but is not supported, what was skipped.
import type { ImportReport, MergeCounts } from "../../core/contract";
import { t } from "../../i18n";
import { nothingImported, reportTiles } from "./decisions";
import { useImport } from "./store";

function DuplicatesLink({ collectionId }: { collectionId: string }) {
  const count = useImport((state) => state.duplicates[collectionId] ?? 0);
  if (count === 0) return null;
  return (
    <>
      {" "}
      <button type="button" className="link" data-testid="report-duplicates" onClick={() => useImport.getState().showDuplicates(collectionId)}>
        {t("{count} group of duplicates|{count} groups of duplicates", { count })}
      </button>
    </>
  );
}

function mergeSummary(merge: MergeCounts, key: string): string {
  const parts = [t(key)];
  if (merge.added) parts.push(t("added: {count}", { count: merge.added }));
  if (merge.updated) parts.push(t("updated: {count}", { count: merge.updated }));
  if (merge.kept) parts.push(t("kept as they were: {count}", { count: merge.kept }));
  if (merge.same) parts.push(t("unchanged: {count}", { count: merge.same }));
  return parts.join(" · ");
}

export function Report({ report }: { report: ImportReport }) {
  const tiles = reportTiles(report);
  const warnings = report.warnings.length + report.warningsTruncated;
  return (
    <div className="import-report" data-testid="import-report">
      <ul className="tiles" data-testid="report-tiles">
        <li data-testid="tile-collections">{t("{count} collection|{count} collections", { count: tiles.collections })}</li>
        <li data-testid="tile-requests">{t("{count} request|{count} requests", { count: tiles.requests })}</li>
        <li>{t("{count} folder|{count} folders", { count: tiles.folders })}</li>
        <li>{t("{count} environment|{count} environments", { count: tiles.environments })}</li>
      </ul>
      {nothingImported(report) && <p>{t("Nothing was imported. See the skipped files below.")}</p>}
      {!nothingImported(report) && (
        <>
          <h4>{t("Imported")}</h4>
          <ul>
            {report.collections.map((entry) => (
              <li key={entry.id + entry.source} data-testid="report-collection">
                <strong>{entry.name}</strong>{" "}
                {entry.merge
                  ? mergeSummary(entry.merge, "collection::merged")
                  : [
                      t("{count} request|{count} requests", { count: entry.requests }),
                      t("{count} folder|{count} folders", { count: entry.folders }),
                      t("{count} variable|{count} variables", { count: entry.variables }),
                      /^\d/.test(entry.schema) ? `v${entry.schema}` : entry.schema,
                    ].join(" · ")}
                {entry.duplicate && <span className="tag"> {t("imported before: added as a copy")}</span>}
                <DuplicatesLink collectionId={entry.id} />
              </li>
            ))}
            {report.environments.map((entry) => (
              <li key={entry.id + entry.source} data-testid="report-environment">
                <strong>{entry.isGlobal ? t("Globals") : entry.name}</strong>{" "}
                {entry.merge
                  ? mergeSummary(entry.merge, entry.isGlobal ? "globals::merged" : "environment::merged")
                  : `${entry.isGlobal ? t("merged into globals") : t("environment")} · ${t("{count} variable|{count} variables", { count: entry.variables })}`}
              </li>
            ))}
          </ul>
          {report.environments.some((entry) => entry.variables > 0) && <p className="muted">{t("Check secret values: “current values” from Postman are not in exports.")}</p>}
        </>
      )}
      {report.unsupported.length > 0 && (
        <>
          <h4>{t("Kept, but not supported yet")}</h4>
          <ul>
            {report.unsupported.map((entry) => (
              <li key={entry.feature}>
                <strong>{entry.feature}</strong> × {entry.count} — {entry.note}
                {entry.examples.length > 0 && <span className="muted"> {t("e.g. {examples}", { examples: entry.examples.join("; ") })}</span>}
              </li>
            ))}
          </ul>
        </>
      )}
      {report.skipped.length > 0 && (
        <>
          <h4>{t("Skipped")}</h4>
          <ul>
            {report.skipped.map((entry, index) => (
              <li key={index} data-testid="report-skipped">
                <strong>{entry.source}</strong> — {entry.reason}
              </li>
            ))}
          </ul>
        </>
      )}
      {warnings > 0 && (
        <details>
          <summary>{t("{count} warning|{count} warnings", { count: warnings })}</summary>
          <ul>
            {report.warnings.map((warning, index) => (
              <li key={index}>
                <strong>{warning.location || warning.source}</strong> — {warning.message}
              </li>
            ))}
          </ul>
        </details>
      )}
    </div>
  );
}

