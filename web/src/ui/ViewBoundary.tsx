// A view that fails while it draws shows what went wrong in its own place, and
// the rest of the window goes on. `resetKey` draws the view again when it changes.
import { Component, type ReactNode } from "react";
import { translate } from "../i18n";

interface Props {
  name: string;
  resetKey?: unknown;
  children: ReactNode;
}

interface State {
  error: string | null;
  key: unknown;
}

export class ViewBoundary extends Component<Props, State> {
  state: State = { error: null, key: this.props.resetKey };

  static getDerivedStateFromError(error: unknown): Partial<State> {
    return { error: error instanceof Error ? error.message : String(error) };
  }

  static getDerivedStateFromProps(props: Props, state: State): Partial<State> | null {
    return props.resetKey === state.key ? null : { error: null, key: props.resetKey };
  }

  render(): ReactNode {
    if (this.state.error === null) return this.props.children;
    return (
      <div className="view-failed" role="alert" data-testid="view-failed" data-view={this.props.name}>
        <p>{translate("This part of the window could not be shown: {error}", { error: this.state.error })}</p>
        <button type="button" onClick={() => this.setState({ error: null })}>
          {translate("Try again")}
        </button>
      </div>
    );
  }
}
