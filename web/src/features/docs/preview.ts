// The browser preview keeps no saved examples.
import type { PreviewModule } from "../../preview/transport";

export const preview: PreviewModule = () => ({
  collection_examples: () => ({}),
});
