// The row of panels of a request and the chosen panel's content.
import { t } from "../../../i18n";
import { patchTab, type RequestTab } from "../../../stores/tabs";
import type { RequestDocument } from "../../../requests/document";
import { panelBadge, panelsOf, shownPanel, type Badge, type PanelId } from "../model/panels";
import { ParamsPanel } from "./ParamsPanel";
import { HeadersPanel } from "./HeadersPanel";
import { BodyPanel } from "./BodyPanel";
import { AuthPanel, useAuthBadge } from "./AuthPanel";
import { ScriptsPanel } from "./ScriptsPanel";
import { SettingsPanel } from "./SettingsPanel";
import { DocsPanel } from "./DocsPanel";
import type { VariableScope } from "../../../variables";
import type { BuiltRequest } from "../../../requests";
import { useSocketViews } from "../../../ui/slots";

const labels: Record<PanelId, () => string> = {
  message: () => t("Message"),
  params: () => t("Params"),
  auth: () => t("Auth"),
  headers: () => t("Headers"),
  body: () => t("Body"),
  scripts: () => t("Scripts"),
  settings: () => t("Settings"),
  docs: () => t("Docs"),
};

function BadgeView({ badge }: { badge: Badge }) {
  if (!badge) return null;
  if (badge.kind === "dot") return <span className="panel-dot" data-testid="panel-dot" />;
  return <span className="panel-badge" data-testid="panel-badge">{badge.kind === "count" ? badge.count : badge.text}</span>;
}

export function Panels({ tab, request, scope, built }: { tab: RequestTab; request: RequestDocument; scope: VariableScope; built: BuiltRequest | null }) {
  const shown = shownPanel(request, tab.panel);
  const authBadge = useAuthBadge(tab, request.auth);
  const { MessagePanel } = useSocketViews();
  return (
    <div className="panels">
      <div className="panel-tabs" role="tablist" aria-label={t("Request panels")}>
        {panelsOf(request).map((panel) => (
          <button
            key={panel}
            type="button"
            role="tab"
            aria-selected={panel === shown}
            className={panel === shown ? "panel-tab active" : "panel-tab"}
            data-testid={`panel-${panel}`}
            onClick={() => patchTab(tab.id, { panel })}
          >
            {labels[panel]()}
            <BadgeView badge={panelBadge(panel, request, authBadge)} />
          </button>
        ))}
      </div>
      <div className="panel-body" role="tabpanel" data-testid={`panel-body-${shown}`}>
        {shown === "message" && MessagePanel && <MessagePanel tab={tab} />}
        {shown === "params" && <ParamsPanel tab={tab} request={request} scope={scope} />}
        {shown === "auth" && <AuthPanel tab={tab} request={request} scope={scope} />}
        {shown === "headers" && <HeadersPanel tab={tab} request={request} scope={scope} built={built} />}
        {shown === "body" && <BodyPanel tab={tab} request={request} scope={scope} />}
        {shown === "scripts" && <ScriptsPanel tab={tab} request={request} />}
        {shown === "settings" && <SettingsPanel tab={tab} request={request} />}
        {shown === "docs" && <DocsPanel tab={tab} request={request} />}
      </div>
    </div>
  );
}
