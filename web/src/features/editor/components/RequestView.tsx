// A request tab: the head, the URL bar, the panels, and the response below or beside.
import "../editor.css";
import type { RequestTab } from "../../../stores/tabs";
import { useSettings } from "../../../stores/settings";
import { useResponseView } from "../../../ui/slots";
import { draftOf } from "../model/draft";
import { useScope } from "../../../variables";
import { useBuilt } from "../model/useBuilt";
import { RequestHead } from "./RequestHead";
import { UrlBar } from "./UrlBar";
import { Panels } from "./Panels";
import { EditorSplit } from "./EditorSplit";

export function RequestView({ tab }: { tab: RequestTab }) {
  const ResponseView = useResponseView();
  const layout = useSettings((state) => state.layout);
  const scope = useScope(tab.collectionId);
  const built = useBuilt(tab, scope);
  if (tab.loading) return <div className="request-view loading" data-testid="request-loading" />;
  const request = draftOf(tab);
  return (
    <div className="request-view" data-testid="request-view">
      <RequestHead tab={tab} built={built} />
      <UrlBar tab={tab} request={request} scope={scope} />
      <EditorSplit layout={layout} second={ResponseView ? <ResponseView tab={tab} /> : null}>
        <Panels tab={tab} request={request} scope={scope} built={built} />
      </EditorSplit>
    </div>
  );
}
