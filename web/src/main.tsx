import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { selectCoreApi } from "./core";
import { App } from "./app/App";
import "./styles.css";

selectCoreApi().then((api) => {
  createRoot(document.getElementById("root")!).render(
    <StrictMode>
      <App api={api} />
    </StrictMode>,
  );
});
