// Subscription checks. A subscription address is what this pattern accepts:
//   ^(https?:\/\/)?([\da-z.-]+)\.([a-z.]{2,6})([/\w.-]*)*\/?$
// Its nested repetition backtracks exponentially on a long text that fails, so ADDRESS is a form that
// accepts exactly the same texts: "([/\w.-]*)*\/?" accepts what "[/\w.-]*" accepts, and the host part
// "[\da-z.-]+\.[a-z.]{2,6}" is there exactly when some "." after a non-empty run of [\da-z.-] is followed
// by two of [a-z.] (longer host endings are path characters as well). The lookahead and the final run
// each scan the text once, so a text of any length is judged in linear time.
const ADDRESS = /^(?:https?:\/\/)?(?=[\da-z.-]+\.[a-z.]{2})[/\w.-]*$/;

const ACCOUNT_ID = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/i;

// Returns whether the text is a subscription address (scheme optional, host with a dotted ending, path).
export function isSubscriptionAddress(text: string): boolean {
  return ADDRESS.test(text);
}

// Returns whether the text is a bare account id (a UUID in either case).
export function isAccountId(text: string): boolean {
  return ACCOUNT_ID.test(text);
}
