// The browser preview's export: answers what the core would, writing nothing.
import type { PreviewModule } from "../../preview/transport";

export const preview: PreviewModule = ({ data }) => ({
  export_collection: ({ id }) => {
    if (!data.collections.has(id as string)) throw `Not found: collection ${String(id)}`;
    let websockets = 0;
    for (const item of data.items.values()) {
      const protocol = (item.data as { protocol?: string }).protocol;
      if (item.collectionId === id && item.kind === "request" && protocol === "websocket") websockets += 1;
    }
    return websockets;
  },
  export_environment: ({ id }) => {
    if (!data.environments.has(id)) throw `Not found: environment ${id}`;
    return null;
  },
});
