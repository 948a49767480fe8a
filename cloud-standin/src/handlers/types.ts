import type { Context } from 'hono';
import { refuse, type Reply } from '../http';
import type { RouteDef } from '../routes';
import type { Caller, Standin } from '../state';

export interface CallContext {
  readonly standin: Standin;
  readonly route: RouteDef;
  readonly params: Record<string, string>;
  readonly query: URLSearchParams;
  /** The parsed JSON body; undefined when none was sent. */
  readonly body: unknown;
  readonly form?: FormData;
  readonly caller?: Caller;
  readonly hono: Context;
}

export interface Handler {
  readonly handle: (call: CallContext) => Reply | Response | Promise<Reply | Response>;
  /** The one-time multi-factor token counts as sign-in here (authenticator set-up). */
  readonly acceptsMfaToken?: boolean;
}

/** Handlers by catalogue operation name. */
export type HandlerTable = Readonly<Record<string, Handler>>;

export function callerOf(call: CallContext): Caller {
  return call.caller ?? refuse(401, 'Sign in first.');
}
