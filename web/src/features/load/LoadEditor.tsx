// The editor of a target's load test: the load's model, profile and numbers, the environment and the error stop.
import { deferText, t } from "../../i18n";
import type { Environment } from "../../core/contract";
import { Row, Segmented, Switch, type Choice } from "../../ui/controls";
import type { RunItem } from "../../runs";
import { ConditionsEditor } from "./ConditionsEditor";
import { NumberField, TimeField } from "./fields";
import { limits, type LoadModel, type LoadProfile, type LoadSettings } from "./settings";
import { passLimit } from "./shape";

const modelChoices: { value: LoadModel; label: string; title: string }[] = [
  { value: "users", label: deferText("Users"), title: deferText("How many users send requests at once, each one after another") },
  { value: "rate", label: deferText("Rate"), title: deferText("How many iterations start each second, however long the server takes") },
];

const profileChoices: { value: LoadProfile; label: string; title: string }[] = [
  { value: "fixed", label: deferText("Fixed"), title: deferText("The same load all the way") },
  { value: "ramp", label: deferText("Ramp up"), title: deferText("Up from nothing, then held") },
  { value: "spike", label: deferText("Spike"), title: deferText("A short burst in the middle of a light load") },
  { value: "peak", label: deferText("Peak"), title: deferText("Up, held, and down again") },
  { value: "steps", label: deferText("Steps"), title: deferText("Up in equal steps: where the server gives up") },
];

const rampLabels: Partial<Record<LoadProfile, string>> = { ramp: deferText("Ramp up"), peak: deferText("Ramp up and down"), spike: deferText("Spike length") };

const errorStops = [5, 10, 25, 50, 75, 90];

const translated = <T extends string>(choices: { value: T; label: string; title: string }[]): Choice<T>[] =>
  choices.map((choice) => ({ value: choice.value, label: t(choice.label), title: t(choice.title) }));

export interface LoadEditorProps {
  settings: LoadSettings;
  environments: Environment[];
  requests: RunItem[];
  problems: string[];
  running: boolean;
  onChange: (patch: Partial<LoadSettings>) => void;
}

function LoadNumbers({ settings, running, onChange }: Omit<LoadEditorProps, "environments" | "requests" | "problems">) {
  const passes = passLimit(settings);
  const byUsers = settings.model === "users";
  const rampLabel = rampLabels[settings.profile];
  return (
    <>
      {byUsers ? (
        <Row label={t("Users")}>
          <NumberField label={t("Users")} testId="load-users" value={settings.users} min={1} max={limits.users} disabled={running} onChange={(users) => onChange({ users: Math.round(users) })} />
        </Row>
      ) : (
        <>
          <Row label={t("Iterations a second")}>
            <NumberField label={t("Iterations a second")} testId="load-rate" value={settings.rate} min={0.1} max={limits.rate} step={0.1} disabled={running} onChange={(rate) => onChange({ rate })} />
          </Row>
          <Row label={t("Users at most")}>
            <NumberField label={t("Users at most")} testId="load-max-users" value={settings.maxUsers} min={1} max={limits.users} disabled={running} onChange={(maxUsers) => onChange({ maxUsers: Math.round(maxUsers) })} />
          </Row>
        </>
      )}
      <Row label={passes === null ? t("Duration") : t("Time limit")}>
        <TimeField label={passes === null ? t("Duration") : t("Time limit")} testId="load-duration" seconds={settings.duration} max={limits.duration} disabled={running} onChange={(duration) => onChange({ duration })} />
      </Row>
      {byUsers && settings.profile === "fixed" && (
        <Row label={t("Limit passes per user")}>
          <Switch label={t("Limit passes per user")} testId="load-limit-passes" checked={passes !== null} disabled={running} onChange={(on) => onChange({ passesPerUser: on ? 1 : null })} />
          {passes !== null && (
            <NumberField label={t("Passes per user")} testId="load-passes" value={passes} min={1} max={limits.passes} disabled={running} onChange={(passesPerUser) => onChange({ passesPerUser })} />
          )}
        </Row>
      )}
      {rampLabel && (
        <Row label={t(rampLabel)}>
          <TimeField key={settings.profile} label={t(rampLabel)} testId="load-ramp" seconds={settings.ramp} max={settings.duration} disabled={running} onChange={(ramp) => onChange({ ramp })} />
        </Row>
      )}
      {settings.profile === "steps" && (
        <Row label={t("Steps")}>
          <NumberField label={t("Steps")} testId="load-steps" value={settings.steps} min={limits.minSteps} max={limits.maxSteps} disabled={running} onChange={(steps) => onChange({ steps })} />
        </Row>
      )}
      <Row label={t("Pause after each request")}>
        <NumberField label={t("Pause after each request")} testId="load-think" value={settings.thinkMs} min={0} max={limits.thinkMs} step={100} disabled={running} onChange={(thinkMs) => onChange({ thinkMs })} />
        <span className="load-unit">{t("ms")}</span>
      </Row>
      {byUsers && passes !== 1 && (
        <Row label={t("An iteration takes at least")}>
          <NumberField label={t("An iteration takes at least")} testId="load-pacing" value={settings.pacingMs} min={0} max={limits.pacingMs} step={100} disabled={running} onChange={(pacingMs) => onChange({ pacingMs })} />
          <span className="load-unit">{t("ms")}</span>
        </Row>
      )}
    </>
  );
}

function EnvironmentChoice({ settings, environments, running, onChange }: Omit<LoadEditorProps, "requests" | "problems">) {
  const deleted = settings.environmentId !== null && !environments.some((environment) => environment.id === settings.environmentId);
  return (
    <Row label={t("Environment")} hint={deleted ? t("The environment of this load test is deleted: its requests go without one.") : undefined}>
      <select aria-label={t("Environment")} data-testid="load-environment" value={deleted ? "" : (settings.environmentId ?? "")} disabled={running} onChange={(event) => onChange({ environmentId: event.target.value || null })}>
        <option value="">{t("No environment")}</option>
        {environments.map((environment) => (
          <option key={environment.id} value={environment.id}>
            {environment.name}
          </option>
        ))}
      </select>
    </Row>
  );
}

function ErrorStop({ settings, running, onChange }: Omit<LoadEditorProps, "environments" | "requests" | "problems">) {
  const stops = settings.stopOnErrors === null || errorStops.includes(settings.stopOnErrors) ? errorStops : [...errorStops, settings.stopOnErrors].sort((a, b) => a - b);
  return (
    <Row label={t("Stop when errors pass")}>
      <select aria-label={t("Stop when errors pass")} data-testid="load-stop-errors" value={settings.stopOnErrors ?? ""} disabled={running} onChange={(event) => onChange({ stopOnErrors: event.target.value === "" ? null : Number(event.target.value) })}>
        <option value="">{t("Never")}</option>
        {stops.map((stop) => (
          <option key={stop} value={stop}>{`${stop} %`}</option>
        ))}
      </select>
    </Row>
  );
}

export function LoadEditor(props: LoadEditorProps) {
  const { settings, problems, running, onChange } = props;
  const profile = profileChoices.find((choice) => choice.value === settings.profile);
  return (
    <fieldset className="load-editor" disabled={running} data-testid="load-editor">
      <Row label={t("Load by")}>
        <Segmented label={t("Load by")} testId="load-model" value={settings.model} choices={translated(modelChoices)} onChange={(model) => onChange({ model })} />
      </Row>
      <Row label={t("Profile")} hint={profile && t(profile.title)}>
        <Segmented label={t("Profile")} testId="load-profile" value={settings.profile} choices={translated(profileChoices)} onChange={(next) => onChange({ profile: next })} />
      </Row>
      <LoadNumbers {...props} />
      <EnvironmentChoice {...props} />
      <Row label={t("Connections")}>
        <Switch label={t("A new one for each request")} testId="load-new-connection" checked={settings.newConnection} disabled={running} onChange={(newConnection) => onChange({ newConnection })} />
      </Row>
      <ErrorStop {...props} />
      {problems.length > 0 && (
        <ul className="load-problems" data-testid="load-problems">
          {problems.map((problem) => (
            <li key={problem} className="warning">
              {problem}
            </li>
          ))}
        </ul>
      )}
      <p className="load-note">{t("Requests go as saved, in the environment chosen here, without scripts and history; each user keeps its own connection and cookies.")}</p>
      <ConditionsEditor settings={settings} requests={props.requests} running={running} onChange={onChange} />
    </fieldset>
  );
}
