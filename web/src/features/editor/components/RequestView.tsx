// A request tab: the head, the disk bar, the URL bar, the panels, and the response
// (or a WebSocket request's log) below or beside.
import "../editor.css";
import type { RequestTab } from "../../../stores/tabs";
import { useSettings } from "../../../stores/settings";
import { useResponseView, useSocketViews } from "../../../ui/slots";
import { changeDraft, draftOf } from "../model/draft";
import { isWebSocket } from "../model/panels";
import { toHttp } from "../model/protocol";
import { useScope } from "../../../variables";
import { useBuilt } from "../model/useBuilt";
import { RequestHead } from "./RequestHead";
import { DiskBar } from "./DiskBar";
import { UrlBar } from "./UrlBar";
import { Panels } from "./Panels";
import { EditorSplit } from "./EditorSplit";
import { ViewBoundary } from "../../../ui/ViewBoundary";

export function RequestView({ tab }: { tab: RequestTab }) {
  const ResponseView = useResponseView();
  const { UrlBar: SocketBar, Log } = useSocketViews();
  const layout = useSettings((state) => state.layout);
  const scope = useScope(tab.collectionId);
  const built = useBuilt(tab, scope);
  if (tab.loading) return <div className="request-view loading" data-testid="request-loading" />;
  const request = draftOf(tab);
  const socket = isWebSocket(request);
  const bar = socket && SocketBar ? <SocketBar tab={tab} switchToHttp={() => changeDraft(tab.id, toHttp)} /> : <UrlBar tab={tab} request={request} scope={scope} />;
  const Second = socket ? Log : ResponseView;
  return (
    <div className="request-view" data-testid="request-view">
      <RequestHead tab={tab} request={request} built={built} />
      <DiskBar tab={tab} />
      {bar}
      <EditorSplit
        layout={layout}
        second={
          Second ? (
            <ViewBoundary name="response">
              <Second tab={tab} />
            </ViewBoundary>
          ) : null
        }
      >
        <ViewBoundary name="request">
          <Panels tab={tab} request={request} scope={scope} built={built} />
        </ViewBoundary>
      </EditorSplit>
    </div>
  );
}
