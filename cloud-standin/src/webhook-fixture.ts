// Web addresses a test points a card at, on the stand-in's own origin outside
// /api: each read takes the next answer a test set, the last one repeating.
import { refuse } from './http';

export const WEBHOOK_FIXTURE_PATH = '/__fixtures/webhook';
export const WEBHOOK_OPERATION = 'fixtures.webhook';

const NAME = /^[\w-]{1,64}$/;
const MAX_ANSWERS = 100;

export interface WebhookFixture {
  readonly answers: readonly unknown[];
  /** Reads taken so far. */
  reads: number;
}

export const isFixtureName = (name: string) => NAME.test(name);

/** The answers of a control body: a non-empty list of JSON values. */
export function parseAnswers(fields: Record<string, unknown>): unknown[] {
  const { answers } = fields;
  if (!Array.isArray(answers) || answers.length === 0 || answers.length > MAX_ANSWERS) {
    refuse(400, `Give answers as a list of 1 to ${MAX_ANSWERS} JSON values.`);
  }
  return answers;
}

/** An answer that is {status} alone is that error status; anything else is answered as JSON with 200. */
export function statusOf(answer: unknown): number | null {
  if (typeof answer !== 'object' || answer === null || Array.isArray(answer)) return null;
  const keys = Object.keys(answer);
  const status = (answer as { status?: unknown }).status;
  return keys.length === 1 && typeof status === 'number' && Number.isInteger(status) && status >= 400 && status <= 599
    ? status
    : null;
}

/** The next answer of a fixture: by read, the last repeating. */
export function takeAnswer(fixture: WebhookFixture): unknown {
  const answer = fixture.answers[Math.min(fixture.reads, fixture.answers.length - 1)];
  fixture.reads += 1;
  return answer;
}
