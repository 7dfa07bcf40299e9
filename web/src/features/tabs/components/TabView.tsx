// The main area: the tab bar and the active tab's view, or the welcome view.
import "../tabs.css";
import type { ReactNode } from "react";
import { translate } from "../../../i18n";
import { activeTab, useTabs } from "../../../stores/tabs";
import { useRequestView, useTabViews } from "../../../ui/slots";
import { ViewBoundary } from "../../../ui/ViewBoundary";
import { RequestPane } from "./RequestPane";
import { TabBar } from "./TabBar";

export function TabView({ welcome }: { welcome: ReactNode }) {
  const tab = useTabs(activeTab);
  const RequestView = useRequestView() ?? RequestPane;
  const tabViews = useTabViews();
  const OtherView = tab && tab.kind !== "request" ? tabViews[tab.kind] : undefined;
  return (
    <div className="tabs-area">
      <TabBar />
      <div className="tab-body" data-testid="tab-body">
        {!tab && welcome}
        <ViewBoundary name="tab" resetKey={tab?.id}>
          {tab?.kind === "request" && <RequestView key={tab.id} tab={tab} />}
          {tab && OtherView && <OtherView key={tab.id} tab={tab} />}
        </ViewBoundary>
        {tab && tab.kind !== "request" && !OtherView && (
          <div className="tab-placeholder">
            <h2>{tab.name}</h2>
            <p>{translate("This view is not available yet.")}</p>
          </div>
        )}
      </div>
    </div>
  );
}
