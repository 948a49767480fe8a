// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { approvalTarget, approvalText, normalizedToolName } from './approval-text';

describe('approvalText', () => {
  it.each([
    // tool, detail, ask, done, danger
    ['GMAIL_SEND_EMAIL', '', 'Send an email in Gmail', 'Sent an email in Gmail', false],
    ['GOOGLEDRIVE_DELETE_FILE', 'title=Q3 plan, folder=x', 'Delete Q3 plan', 'Deleted Q3 plan', true],
    ['slack.post-message', '', 'Post a message in Slack', 'Posted a message in Slack', false],
    ['GITHUB_STAR_REPO', '', 'Use GitHub', 'Use GitHub — done', false],
    ['CUSTOM_TOOL_X', '', 'Run custom tool x', 'Run custom tool x — done', false],
    // EMAIL comes before LIST in the table.
    ['GMAIL_LIST_EMAILS', '', 'Send an email in Gmail', 'Sent an email in Gmail', false],
    // The longest prefix wins over GOOGLE.
    [
      'GOOGLECALENDAR_CREATE_EVENT',
      '',
      'Create something in Google Calendar',
      'Created something in Google Calendar',
      false,
    ],
    ['GOOGLE_FIND_PLACE', '', 'Read your Google', 'Read your Google', false],
    // No toolkit: the object phrase gives way to "your workspace".
    ['remove_bot', '', 'Delete your workspace', 'Deleted your workspace', true],
    ['NOTION_UPDATE_PAGE', 'Subject="Roadmap"', 'Update Roadmap', 'Updated Roadmap', false],
    ['SLACK_SEND_MESSAGE', '"weekly notes"', 'Send "weekly notes"', 'Sent "weekly notes"', false],
  ])('%s with %j', (tool, detail, ask, done, danger) => {
    expect(approvalText(tool, detail)).toEqual({ ask, done, danger });
  });
});

describe('approvalTarget', () => {
  it.each([
    ['', undefined],
    ['folder=x, title=Q3 plan', 'Q3 plan'],
    ["NAME= 'Ada' ,q=later", 'Ada'],
    ['\u201cQuarterly\u201d ', '\u201cQuarterly\u201d'],
    ['folder=x, id=7', undefined],
    ['title=, q=cats', 'cats'],
  ])('%j -> %j', (detail, target) => {
    expect(approvalTarget(detail)).toBe(target);
  });
});

describe('normalizedToolName', () => {
  it.each([
    ['slack.post-message', 'SLACK_POST_MESSAGE'],
    ['__gmail  send__', 'GMAIL_SEND'],
    ['a1-b2', 'A1_B2'],
  ])('%j -> %j', (name, normalized) => {
    expect(normalizedToolName(name)).toBe(normalized);
  });
});
