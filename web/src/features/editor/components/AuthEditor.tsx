// The auth editor of requests, folders and collections.
import { t } from "../../../i18n";
import { openCollection, openFolder } from "../../../stores/tabs";
import { authLabel, effectiveAuth, type AuthLink } from "../../../requests/auth";
import type { Auth } from "../../../requests/document";
import { TextField } from "./TextField";
import type { VariableScope } from "../../../variables";

const credentialFields = ["bearerToken", "basicUsername", "basicPassword", "apikeyKey", "apikeyValue", "apikeyIn"] as const;

// A new type keeps the six credential fields and drops imported settings.
export function withAuthType(auth: Auth, type: string): Auth {
  const kept = Object.fromEntries(credentialFields.map((field) => [field, auth[field]]));
  return { ...(kept as Pick<Auth, (typeof credentialFields)[number]>), type };
}

function InheritNote({ chain }: { chain: AuthLink[] }) {
  const found = effectiveAuth({ type: "inherit" }, chain);
  if (!found || found.source === "request") return <p className="note">{t("No folder or collection above sets auth, so the request is sent without it.")}</p>;
  const text =
    found.source === "folder"
      ? t("Uses {auth} from folder “{name}”.", { auth: authLabel(found.auth), name: found.name })
      : t("Uses {auth} from collection “{name}”.", { auth: authLabel(found.auth), name: found.name });
  const open = () => (found.source === "folder" && found.id ? void openFolder(found.id) : found.id && openCollection(found.id, "auth"));
  return (
    <p className="note" data-testid="auth-inherited">
      {text}{" "}
      <button type="button" className="link" onClick={open}>
        {t("Open")}
      </button>
    </p>
  );
}

export function AuthEditor({ auth, chain, allowInherit, scope, collectionId, onChange }: { auth: Auth; chain: AuthLink[]; allowInherit: boolean; scope: VariableScope | null; collectionId?: string | null; onChange: (auth: Auth) => void }) {
  const fieldScope = { scope, collectionId };
  const set = (change: Partial<Auth>) => onChange({ ...auth, ...change });
  const types = [...(allowInherit ? ["inherit"] : []), "none", "bearer", "basic", "apikey"];
  const typeLabel = (type: string) => (type === "inherit" ? t("Inherit from parent") : authLabel({ type }));
  const known = types.includes(auth.type);
  return (
    <div className="auth-editor" data-testid="auth-editor">
      <label className="field-row">
        <span>{t("Type")}</span>
        <select aria-label={t("Type")} data-testid="auth-type" value={auth.type} onChange={(event) => onChange(withAuthType(auth, event.target.value))}>
          {!known && <option value={auth.type}>{authLabel(auth)}</option>}
          {types.map((type) => (
            <option key={type} value={type}>
              {typeLabel(type)}
            </option>
          ))}
        </select>
      </label>
      {auth.type === "inherit" && <InheritNote chain={chain} />}
      {auth.type === "none" && <p className="note">{t("The request is sent without an Authorization header.")}</p>}
      {auth.type === "bearer" && (
        <TextField {...fieldScope} label={t("Token")} testId="auth-token" value={auth.bearerToken} placeholder={t("Token or {{variable}}")} hint={t("Sent as “Authorization: Bearer <token>”.")} onChange={(bearerToken) => set({ bearerToken })} />
      )}
      {auth.type === "basic" && (
        <>
          <TextField {...fieldScope} label={t("Username")} testId="auth-username" value={auth.basicUsername} onChange={(basicUsername) => set({ basicUsername })} />
          <TextField {...fieldScope} label={t("Password")} testId="auth-password" value={auth.basicPassword} secret hint={t("Sent as “Authorization: Basic base64(username:password)”.")} onChange={(basicPassword) => set({ basicPassword })} />
        </>
      )}
      {auth.type === "apikey" && (
        <>
          <TextField {...fieldScope} label={t("Key")} testId="auth-key" value={auth.apikeyKey} placeholder="X-Api-Key" onChange={(apikeyKey) => set({ apikeyKey })} />
          <TextField {...fieldScope} label={t("Value")} testId="auth-value" value={auth.apikeyValue} placeholder={t("Value or {{variable}}")} onChange={(apikeyValue) => set({ apikeyValue })} />
          <label className="field-row">
            <span>{t("Add to")}</span>
            <select aria-label={t("Add to")} data-testid="auth-in" value={auth.apikeyIn} onChange={(event) => set({ apikeyIn: event.target.value as Auth["apikeyIn"] })}>
              <option value="header">{t("Header")}</option>
              <option value="query">{t("Query params")}</option>
            </select>
          </label>
        </>
      )}
      {!known && auth.type !== "inherit" && (
        <>
          <p className="note warning">{t("{auth} is not supported yet. Its settings are kept, but the request is sent without this auth. Choose another type to replace it.", { auth: authLabel(auth) })}</p>
          <pre className="readonly-json" data-testid="auth-imported">{JSON.stringify(auth.postmanRaw ?? null, null, 2)}</pre>
        </>
      )}
    </div>
  );
}
