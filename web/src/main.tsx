import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { selectCoreApi } from "./core";
import { App } from "./app/App";
import { boot } from "./app/boot";
import { features } from "./app/features";
import "./styles.css";

void boot({
  api: selectCoreApi,
  features,
  render: () =>
    createRoot(document.getElementById("root")!).render(
      <StrictMode>
        <App features={features} />
      </StrictMode>,
    ),
});
