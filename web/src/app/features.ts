// The feature areas the application root is made of, in start-up order.
import { backupsFeature } from "../features/backups";
import { consoleFeature } from "../features/console";
import { codegenFeature } from "../features/codegen";
import { collectionTabsFeature } from "../features/collection-tabs";
import { docsFeature } from "../features/docs";
import { duplicatesFeature } from "../features/duplicates";
import { cookiesFeature } from "../features/cookies";
import { diffFeature } from "../features/diff";
import { editorFeature } from "../features/editor";
import { environmentsFeature } from "../features/environments";
import { historyFeature } from "../features/history";
import { importFeature } from "../features/import";
import { jsonpathFeature } from "../features/jsonpath";
import { openapiCheckFeature } from "../features/openapi-check";
import { replaceFeature } from "../features/replace";
import { responseFeature } from "../features/response";
import { samplesFeature } from "../features/samples";
import { runnerFeature } from "../features/runner";
import { schedulesFeature } from "../features/schedules";
import { sandboxFeature } from "../features/sandbox";
import { settingsFeature } from "../features/settings";
import { sidebarFeature } from "../features/sidebar";
import { tabsFeature } from "../features/tabs";
import { vaultFeature } from "../features/vault";
import { websocketFeature } from "../features/websocket";
import type { FeatureModule } from "../ui/feature";

export const features: FeatureModule[] = [settingsFeature, backupsFeature, sidebarFeature, tabsFeature, editorFeature, importFeature, cookiesFeature, vaultFeature, consoleFeature, responseFeature, sandboxFeature, samplesFeature, environmentsFeature, replaceFeature, codegenFeature, collectionTabsFeature, runnerFeature, duplicatesFeature, jsonpathFeature, historyFeature, openapiCheckFeature, diffFeature, docsFeature, schedulesFeature, websocketFeature];
